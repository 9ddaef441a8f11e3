// zolvo-headless ROM [options]: runs a cartridge without a window, as fast as
// the host allows. Deterministic: the same cartridge and options give the same
// serial output, trace and frame count on every run.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "door/machine_door.h"
#include "door/rewind_history.h"
#include "headless/audio_output.h"
#include "headless/frame_output.h"
#include "headless/headless_link.h"
#include "headless/headless_platform.h"
#include "headless/keys_script.h"
#include "headless/options.h"
#include "headless/screenshot_picture.h"
#include "headless/stop_signals.h"
#include "core/program_version.h"
#include "headless/trace.h"
#include "door/battery_save.h"
#include "files/file_read.h"

namespace {

constexpr double FRAMES_PER_SECOND = 59.7275;  // the console's own frame rate

int Fail(int code, const std::string& message) {
    std::fprintf(stderr, "zolvo-headless: %s\n", message.c_str());
    return code;
}

bool OpenSerialOutput(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    Run.SerialOut = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
    if (!Run.SerialOut) error = "cannot write the serial output to \"" + path + "\"";
    return Run.SerialOut != nullptr;
}

// The same start as the desktop program, then the cartridge load; the display
// format comes first, since palette writes compute display values from the
// first reset on.
bool StartAndLoad(const HeadlessOptions& options, const PixelFormatChoice& format, std::string& error) {
    UsePixelFormat(format);
    SetMachineModel(options.Model);
    StartMachine();
    const char* patch = options.PatchPath.empty() ? nullptr : options.PatchPath.c_str();
    if (LoadCartridgeFile(options.RomPath.c_str(), &error, false, patch))
        return AddCheatCodes(options.Cheats, &error);  // checked with the options already
    if (!Run.LoadFailure.empty()) error = Run.LoadFailure;  // the load's own report says more
    return false;
}

// The recording named by --replay, started: its state taken and its keys
// waiting. `passes` and `frameHash` get where it ends and what it shows there.
bool StartReplayFile(const std::string& path, uint64_t& passes, uint64_t& frameHash, std::string& error) {
    constexpr size_t LIMIT = 256u << 20;  // hours of key changes, far beyond any real recording
    std::vector<uint8_t> bytes;
    std::string reason;
    if (ReadFileBounded(path.c_str(), LIMIT, bytes, &reason) != FILE_READ) {
        error = "cannot read the recording \"" + path + "\": " + reason;
        return false;
    }
    if (bytes.size() > LIMIT) reason = "The file is far too long for a recording.";
    if (reason.empty() && StartReplay(bytes.data(), bytes.size(), &passes, &frameHash, &reason)) return true;
    error = "cannot play the recording \"" + path + "\": " + reason;
    return false;
}

void PrintBench(uint64_t passes, double seconds) {
    double fps = seconds > 0 ? double(Run.Frames) / seconds : 0.0;
    std::printf("frames %llu\n", static_cast<unsigned long long>(Run.Frames));
    std::printf("instructions %llu\n", static_cast<unsigned long long>(passes));
    std::printf("seconds %.3f\n", seconds);
    std::printf("fps %.1f\n", fps);
    std::printf("speed %.2f\n", fps / FRAMES_PER_SECOND);
    if (RewindSeconds() > 0) std::printf("rewind %zu frames kept in %zu bytes\n", Run.RewindFrames, Run.RewindBytes);
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case PARSE_HELP: PrintUsage(stdout); return 0;
    case PARSE_VERSION: std::printf("zolvo-headless %s\n", PROGRAM_VERSION); return 0;
    case PARSE_ERROR:
        Fail(2, error);
        std::fprintf(stderr, "Try 'zolvo-headless --help'.\n");
        return 2;
    case PARSE_RUN: break;
    }
    if (options.RomPath.size() >= PATH_CAPACITY) return Fail(1, "the cartridge path is too long");

    InstallHeadlessPlatform();
    InstallStopSignals();  // from here on, a stop still writes what was asked for
    BatterySavesEnabled = !options.NoSave;
    SetRewindSeconds(int(options.RewindSeconds));
    bool replaying = !options.ReplayPath.empty();
    bool keepFrames = !options.ScreenshotPath.empty() || options.FrameHash || replaying;
    if (keepFrames) AddFrameAction(KeepPresentedFrame);
    if (!options.ScreenshotPath.empty() && options.FrameBlending) AddFrameAction(KeepFramesForBlending);
    // The cartridge is read and judged once, by the load, before any output
    // file is opened: a refused one leaves nothing behind.
    if (!StartAndLoad(options, *FindPixelFormat(options.PixelFormat), error)) return Fail(1, error);
    if (!OpenSerialOutput(options.SerialPath, error)) return Fail(2, error);
    if (!options.TracePath.empty() && !StartTrace(options.TracePath, options.TraceStart, error)) return Fail(2, error);
    if (!options.LoadStatePath.empty()) {
        // A state of the other machine model is a wrong choice of model, as a
        // recording of it is: exit code 2. Other refused states exit 1.
        if (!LoadStateFile(options.LoadStatePath.c_str(), &error))
            return Fail(error.rfind(OTHER_MODEL_REFUSAL, 0) == 0 ? 2 : 1, error);
        // The state's picture is the one shown until the next frame.
        if (keepFrames) KeepPresentedFrame(true);
        if (!options.ScreenshotPath.empty() && options.FrameBlending) KeepFramesForBlending(true);
    }
    uint64_t replayPasses = 0, replayHash = 0;
    if (replaying) {
        if (!StartReplayFile(options.ReplayPath, replayPasses, replayHash, error)) return Fail(2, error);
        KeepPresentedFrame(true);
    }
    if (!options.RecordPath.empty() && !StartInputRecording(options.RecordPath, &error)) return Fail(2, error);
    if (!options.AudioPath.empty() && !StartAudio(options.AudioPath, options.SampleRate, !options.Mono, error))
        return Fail(2, error);
    if (!options.Keys.empty()) {
        std::vector<KeyEvent> keys;
        ParseKeyScript(options.Keys, keys, error);  // already checked with the options
        StartKeyScript(std::move(keys));
    }

    if (!StartHeadlessLink(options.Link, error)) return Fail(2, error);

    auto start = std::chrono::steady_clock::now();
    uint64_t passes = 0;
    // Frames as the front door ends them: a quiet frame is counted as an
    // LCD-off frame, so the run ends whatever the cartridge does. A stop
    // signal is looked at between frames, never inside the run of passes.
    // A replay runs to its recording's end instead.
    uint64_t frames = replaying ? UINT64_MAX : options.Frames;
    uint64_t maxPasses = replaying ? replayPasses : options.MaxPasses;
    while (Run.Frames < frames && passes < maxPasses && !StopSignal()) {
        FrameRun run = RunUntilNextFrame(maxPasses - passes);
        passes += run.Passes;
        if (run.End == FRAME_PAUSED || run.End == FRAME_STOPPED) break;
        if (run.Passes == 0 && run.End == FRAME_LIMIT) break;  // nothing runs any more
        if (options.EndWithPartner && PartnerLeft()) break;
    }
    StopHeadlessLink();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Run.RewindFrames = RewindFramesKept();
    Run.RewindBytes = RewindBytesKept();

    if (!options.RecordPath.empty() && !StopInputRecording(&error)) {
        EndMachine();
        return Fail(2, error);
    }
    if (!options.SaveStatePath.empty() && !SaveStateFile(options.SaveStatePath.c_str(), &error)) {
        EndMachine();
        return Fail(1, error);
    }
    EndMachine();  // the run is over: keep what the game saved

    StopTrace();
    if (!FinishAudio(error)) return Fail(2, error);
    if (Run.SerialOut && Run.SerialOut != stdout) std::fclose(Run.SerialOut);
    if (options.Bench) PrintBench(passes, seconds);
    if (!options.ScreenshotPath.empty() || options.FrameHash) {
        std::vector<uint8_t> rgb = FrameToRgb(LastPresentedFrame());
        std::vector<uint8_t> shot = rgb;  // the hash stays on the raw picture
        if (options.ColourCorrection || options.FrameBlending)
            shot = FrameToRgb(ScreenshotFrame(LastPresentedFrame(), options.ColourCorrection, options.FrameBlending).data());
        if (!options.ScreenshotPath.empty() && !WritePng(options.ScreenshotPath, shot, error)) return Fail(2, error);
        if (options.FrameHash) std::printf("%s\n", HashText(Fnv1a64(rgb.data(), rgb.size())).c_str());
    }
    if (replaying && StopExitCode() == 0) {
        uint64_t hash = FrameHash(LastPresentedFrame());
        if (passes != replayPasses || hash != replayHash)
            return Fail(1, "the replay differs from its recording at its end, pass " + std::to_string(passes) +
                               ": the recording's last frame has hash " + HashText(replayHash) +
                               ", the replay's has " + HashText(hash));
    }
    return StopExitCode();
}
