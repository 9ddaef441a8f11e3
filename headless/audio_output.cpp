/*
 * Records everything the sound unit produces into a 16-bit PCM WAV file. StartAudio opens the
 * file, writes a header with zero sizes, sets up synthesis and registers a per-frame action. Once
 * per frame, that action drains the queued sample frames, writes them as little-endian bytes and
 * adds their length to DataBytes. FinishAudio drains what is left, rewrites the header with the
 * final sizes and closes the file. The file handle, byte count, channel count and rate are
 * file-scope state that all of these share, so StartAudio must run before the frame action and
 * FinishAudio.
 */
#include "headless/audio_output.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "door/machine_door.h"
#include "headless/headless_platform.h"
#include "output/sound_output.h"

namespace {

FILE* AudioFile = nullptr;
// Counts the sample bytes written after the 44-byte header; both size fields of the header are
// derived from it.
uint32_t DataBytes = 0;
int Channels = 2;
int Rate = 44100;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// The 44-byte RIFF header; the sizes are filled in when the run ends.
void WriteHeader() {
    std::vector<uint8_t> h;
    // Two bytes per 16-bit sample for each channel. Stereo at 44100 Hz gives a block of 4 and a
    // byte-rate field of 176400.
    uint32_t blockAlign = uint32_t(Channels) * 2;
    for (char c : std::string("RIFF")) h.push_back(uint8_t(c));
    PutLittle(h, 36 + DataBytes, 4);
    for (char c : std::string("WAVEfmt ")) h.push_back(uint8_t(c));
    PutLittle(h, 16, 4);
    PutLittle(h, 1, 2);  // PCM
    PutLittle(h, uint32_t(Channels), 2);
    PutLittle(h, uint32_t(Rate), 4);
    PutLittle(h, uint32_t(Rate) * blockAlign, 4);
    PutLittle(h, blockAlign, 2);
    PutLittle(h, 16, 2);
    for (char c : std::string("data")) h.push_back(uint8_t(c));
    PutLittle(h, DataBytes, 4);
    // The header overwrites offset 0, then the position returns to the end so that later sample
    // writes append.
    std::fseek(AudioFile, 0, SEEK_SET);
    std::fwrite(h.data(), 1, h.size(), AudioFile);
    std::fseek(AudioFile, 0, SEEK_END);
}

void WriteQueuedFrames() {
    FlushSoundOutput();
    int16_t block[4096];
    uint8_t bytes[sizeof block];
    size_t frames;
    // At most as many frames as fit in block: 2048 in stereo, 4096 in mono. That keeps the sample
    // count at 4096 or below, so bytes (8192) always holds the converted data.
    while ((frames = ReadSoundFrames(block, sizeof block / sizeof block[0] / size_t(Channels))) != 0) {
        size_t samples = frames * size_t(Channels);
        for (size_t i = 0; i < samples; ++i) {  // little-endian whatever the host
            bytes[2 * i] = uint8_t(uint16_t(block[i]));
            bytes[2 * i + 1] = uint8_t(uint16_t(block[i]) >> 8);
        }
        std::fwrite(bytes, 1, 2 * samples, AudioFile);
        DataBytes += uint32_t(2 * samples);
    }
}

void WriteAudioEachFrame(bool) { WriteQueuedFrames(); }

}  // namespace

bool StartAudio(const std::string& path, int rate, bool stereo, std::string& error) {
    AudioFile = std::fopen(path.c_str(), "wb");
    if (!AudioFile) {
        error = "cannot write the audio to \"" + path + "\"";
        return false;
    }
    Channels = stereo ? 2 : 1;
    Rate = rate;
    // Written now with zero sizes so that the samples start after 44 bytes; FinishAudio fills in
    // the real sizes.
    WriteHeader();
    SetSoundFormat(rate, stereo);
    SetSoundEnabled(true);
    FlushSoundOutput();
    AddFrameAction(WriteAudioEachFrame);
    return true;
}

bool FinishAudio(std::string& error) {
    if (!AudioFile) return true;
    WriteQueuedFrames();
    WriteHeader();
    bool ok = std::ferror(AudioFile) == 0;
    // Both the stream's earlier error state and the close result count, and the file is closed
    // even when an earlier write failed.
    ok = std::fclose(AudioFile) == 0 && ok;
    AudioFile = nullptr;
    if (!ok) error = "writing the audio file failed";
    return ok;
}
