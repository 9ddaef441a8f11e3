/*
 * Supplies the platform services of the headless runner. Frame ends are counted in the shared Run
 * record, and each registered frame action is then called in the order it was added. Serial bytes
 * go to Run.SerialOut, and load failures are kept in Run for the runner to report.
 */
#include "headless/headless_platform.h"


#include <cstring>

#include "core/platform.h"

HeadlessRun Run;

namespace {

constexpr int MAX_FRAME_ACTIONS = 16;
// Fixed capacity of 16; AddFrameAction drops any action past that.
FrameAction FrameActions[MAX_FRAME_ACTIONS];
int FrameActionCount = 0;

void CountFrame(bool presented) {
    // The count is raised before the actions run, so each action sees the number of the frame that
    // has just ended.
    ++Run.Frames;
    for (int i = 0; i < FrameActionCount; ++i) FrameActions[i](presented);
}


// Flushed at once, so that a crash of the run keeps every byte sent before it.
void SerialByteSent(uint8_t value) {
    if (!Run.SerialOut) return;
    std::fputc(value, Run.SerialOut);
    std::fflush(Run.SerialOut);
}

void ReportLoadFailure(const char* message) { Run.LoadFailure = message; }

void ReportSaveProblem(const char* message) { std::fprintf(stderr, "zolvo-headless: %s\n", message); }


}  // namespace

void AddFrameAction(FrameAction action) {
    if (FrameActionCount < MAX_FRAME_ACTIONS) FrameActions[FrameActionCount++] = action;
}

void InstallHeadlessPlatform() {
    // Resets every service first, so that services not set below keep their value-initialized
    // defaults.
    Platform = PlatformServices{};
    Platform.FrameEnded = [](bool presented, uint32_t) { CountFrame(presented); };
    Platform.ReportLoadFailure = ReportLoadFailure;
    Platform.SerialByteSent = SerialByteSent;
    Platform.ReportSaveProblem = ReportSaveProblem;
}
