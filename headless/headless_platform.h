// The headless runner's platform services: frames are counted instead of shown,
// serial bytes go to a file, load failures are kept for the runner to report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Something to do once per counted frame, in the order added. `presented` is
// true for a frame the LCD showed, false for 70224 passes with the LCD off.
using FrameAction = void (*)(bool presented);
void AddFrameAction(FrameAction action);

struct HeadlessRun {
    uint64_t Frames = 0;        // frames counted so far
    FILE* SerialOut = nullptr;  // where outgoing serial bytes go, or null
    std::string LoadFailure;    // the refusal message of a load, if any
    size_t RewindFrames = 0;    // the rewind history at the run's end (--rewind-seconds)
    size_t RewindBytes = 0;
};

extern HeadlessRun Run;

// Points Platform at the headless services.
void InstallHeadlessPlatform();
