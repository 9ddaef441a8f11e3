// Input recordings from the front door: starting one at the running machine,
// keeping the key changes it sees, writing the file at the end, and replaying
// one from its starting state.
#include <atomic>
#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/platform.h"
#include "door/door_state.h"
#include "door/input_recording.h"
#include "door/machine_door.h"
#include "door/recording_session.h"
#include "door/rewind_history.h"
#include "files/cartridge_stem.h"
#include "files/file_replace.h"
#include "memory/joypad_journal.h"
#include "output/frame_rgb.h"
#include "video/pixel_format.h"

namespace {

// The input recording being made, on the emulation thread. The window thread
// asks for a start or a stop (RecordingRequest) and reads whether one runs.
struct Recording {
    bool Active = false;
    std::string Path;  // where it goes; empty: numbered beside the cartridge
    InputRecording File;
    uint64_t StartWrites = 0;
    uint64_t StartPasses = 0;
    std::vector<uint8_t> LastFrame;  // the last presented frame, for the end's hash
};
Recording Rec;
enum : uint8_t { RECORDING_NO_REQUEST, RECORDING_START, RECORDING_STOP };
std::atomic<uint8_t> RecordingRequest{RECORDING_NO_REQUEST};
std::atomic<bool> RecordingShown{false};

void KeepRecordedFrame() {
    Rec.LastFrame.assign(Machine.FrameBuffer, Machine.FrameBuffer + FrameBytes());
    Rec.LastFrame.resize(FRAME_BUFFER_SIZE);
}

void ShowRecordingCaption(bool recording) {
    RecordingShown.store(recording);
    if (!Platform.SetCaption || Machine.RomImage == nullptr) return;
    std::string caption = Machine.CaptionText;
    if (recording) caption += " (recording input)";
    Platform.SetCaption(caption.c_str());
}

// The file of a recording with no path of its own: beside the cartridge,
// numbered, never over an existing one.
bool WriteRecording(const std::vector<uint8_t>& bytes, std::string* why) {
    std::string error;
    if (!Rec.Path.empty()) {
        if (ReplaceFile(Rec.Path, bytes.data(), bytes.size(), &error)) return true;
        *why = "Cannot write the input recording \"" + Rec.Path + "\": " + error;
        return false;
    }
    if (RunningCartridgePath.empty()) {
        *why = "The input recording has no cartridge file to be kept beside.";
        return false;
    }
    std::string written;
    if (WriteNumberedFile(CartridgeStem(RunningCartridgePath), ".zrec", bytes.data(), bytes.size(), &written, &error)) return true;
    *why = "Cannot write the input recording beside \"" + RunningCartridgePath + "\": " + error;
    return false;
}

}  // namespace

void FinishRecording() {
    if (!Rec.Active) return;
    std::string why;
    if (!StopInputRecording(&why) && Platform.ReportStateProblem) Platform.ReportStateProblem(why.c_str());
}

bool RecordingRequested() { return RecordingRequest.load() != RECORDING_NO_REQUEST; }

void ServeRecordingRequest() {
    uint8_t request = RecordingRequest.exchange(RECORDING_NO_REQUEST);
    std::string why;
    if (request == RECORDING_START && !Rec.Active && !StartInputRecording(std::string(), &why) &&
        Platform.ReportStateProblem)
        Platform.ReportStateProblem(why.c_str());
    if (request == RECORDING_STOP) FinishRecording();
}

void KeepFrameForRecording(bool presented) {
    if (Rec.Active && presented) KeepRecordedFrame();
}

bool StartInputRecording(const std::string& path, std::string* why) {
    if (Machine.RomImage == nullptr) {
        *why = "No cartridge is running: there is no input to record.";
        return false;
    }
    if (Journal.Mode == JOURNAL_REPLAYING) {
        *why = "A recording is being played: a new one cannot start.";
        return false;
    }
    FinishRecording();
    Rec.File = InputRecording{};
    Rec.File.Model = Machine.Model;
    Rec.File.State = SaveStateBytes();
    if (Rec.File.State.empty()) {
        *why = "Cannot start an input recording: there is not enough memory.";
        return false;
    }
    // From here on the journal keeps every change the machine sees.
    if (Journal.Mode == JOURNAL_LIVE) {
        Journal = JoypadJournal{};
        Journal.Mode = JOURNAL_RECORDING;
        Journal.Keys = LiveKeys();
    }
    Journal.KeepFrom = Journal.Base + Journal.Sightings.size();
    Rec.File.StartKeys = Journal.Keys;
    Rec.StartWrites = Journal.Writes;
    Rec.StartPasses = PassCount;
    Rec.Path = path;
    KeepRecordedFrame();  // the state's own picture, until a frame is presented
    HoldRewindFloor(true);  // going back before the start would lose the start
    Rec.Active = true;
    ShowRecordingCaption(true);
    return true;
}

bool StopInputRecording(std::string* why) {
    if (!Rec.Active) return true;
    Rec.Active = false;
    size_t first = size_t(Journal.KeepFrom - Journal.Base);
    for (size_t i = first; i < Journal.Sightings.size(); ++i)
        Rec.File.Changes.push_back({Journal.Sightings[i].Write - Rec.StartWrites, Journal.Sightings[i].Keys});
    Rec.File.Passes = PassCount - Rec.StartPasses;
    Rec.File.FrameHash = FrameHash(Rec.LastFrame.data());
    Journal.KeepFrom = KEEP_NONE;
    HoldRewindFloor(false);
    if (RewindSeconds() == 0) Journal = JoypadJournal{};  // nothing else reads it
    ShowRecordingCaption(false);
    bool written = WriteRecording(EncodeRecording(Rec.File), why);
    Rec.File = InputRecording{};
    return written;
}

bool StartReplay(const uint8_t* data, size_t size, uint64_t* passes, uint64_t* frameHash, std::string* why) {
    InputRecording recording;
    if (!DecodeRecording(data, size, recording, why)) return false;
    FinishRecording();
    std::string stateWhy;
    if (!LoadStateBytes(recording.State.data(), recording.State.size(), &stateWhy)) {
        *why = "The recording's starting state cannot be taken: " + stateWhy;
        return false;
    }
    // The game's own save is written again only when the game changes it.
    Machine.CartRamDirty = 0;
    StartKeysAfresh();
    Journal.Mode = JOURNAL_REPLAYING;
    Journal.Sightings = std::move(recording.Changes);
    Journal.Keys = recording.StartKeys;
    *passes = recording.Passes;
    *frameHash = recording.FrameHash;
    return true;
}

void RequestRecordingStart() {
    RecordingRequest.store(RECORDING_START);
    WakeEmulationThread();
}

void RequestRecordingStop() {
    RecordingRequest.store(RECORDING_STOP);
    WakeEmulationThread();
}

bool IsRecordingInput() { return RecordingShown.load(); }
