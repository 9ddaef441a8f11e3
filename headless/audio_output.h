// The headless runner's sound: everything the sound unit produces, from the
// first pass to the end of the run, written to a WAV file (16-bit PCM).
#pragma once

#include <string>

// Opens `path`, turns synthesis on at `rate` and starts writing once per frame.
bool StartAudio(const std::string& path, int rate, bool stereo, std::string& error);

// Writes the rest of the run's sound and completes the file's header.
bool FinishAudio(std::string& error);
