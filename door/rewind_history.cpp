#include "door/rewind_history.h"

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <vector>

#include "core/machine_state.h"
#include "door/save_state.h"
#include "memory/joypad_journal.h"

namespace {

// Frames kept for each second asked for: the machine's frames are a little
// longer than the console's 59.73 a second.
constexpr int FRAMES_PER_SECOND = 60;
// Fast packing: a key moment is mostly zeros and repeats, and packing it
// must cost a small part of the frames between.
constexpr int PACKING_LEVEL = -5;
// Sightings of frames no longer kept are dropped in batches of at least this.
constexpr size_t SIGHTING_TRIM = 1024;

struct KeptFrame {
    uint64_t Writes;    // the journal's P1 writes at the frame's end
    uint64_t Sighting;  // sightings kept before the frame's end, from the start
    KeySet SeenKeys;    // the keys last seen by then
    uint32_t Cycles;
    uint64_t Passes;    // the door's count of passes run, at the frame's end
};

struct KeyMoment {
    uint64_t Frame;
    std::vector<uint8_t> Packed;
};

std::atomic<int> WantedSeconds{0};  // hosts that go back (the desktop) ask for it

struct History {
    int Seconds = 0;  // what the emulation thread applies
    bool Started = false;
    uint64_t FirstFrame = 0;   // the number of Frames.front()
    std::deque<KeptFrame> Frames;
    std::deque<KeyMoment> Moments;
    uint64_t Floor = 0;  // the oldest frame a step back may reach
    bool RunningAgain = false;  // the journal replays for the history itself
    size_t PackedBytes = 0;
    uint64_t Generation = 0;  // counts the clearings
    std::vector<uint8_t> Body;
    std::vector<uint8_t> Packing;  // room for the packing of one body
    // While going back: the bodies of the frames from the key moment in use
    // onwards, so that each step back within its stretch is one load, not a
    // run of frames again. Emptied when play goes on.
    std::vector<std::vector<uint8_t>> Stretch;
    uint64_t StretchFirst = 0;
    ZSTD_CCtx* Packer = nullptr;
    ZSTD_DCtx* Unpacker = nullptr;
};
History H;

uint64_t CurrentFrame() { return H.FirstFrame + H.Frames.size() - 1; }
KeptFrame& FrameAt(uint64_t number) { return H.Frames[size_t(number - H.FirstFrame)]; }

// The journal is the history's unless an input recording holds it (or a
// host replays one): then it goes on as it is, and the history only reads it.
void StartHistory() {
    H.Started = true;
    H.FirstFrame = 0;
    H.Floor = 0;
    if (Journal.KeepFrom == KEEP_NONE && Journal.Mode != JOURNAL_REPLAYING) Journal = JoypadJournal{};
    if (Journal.Mode == JOURNAL_LIVE) Journal.Mode = JOURNAL_RECORDING;
}

void TakeKeyMoment(uint64_t frame) {
    if (!H.Packer) H.Packer = ZSTD_createCCtx();
    if (!H.Packer) return;  // no memory: this moment is not kept
    SaveStateBody(H.Body);
    size_t bound = ZSTD_compressBound(H.Body.size());
    if (H.Packing.size() < bound) H.Packing.resize(bound);
    size_t size = ZSTD_compressCCtx(H.Packer, H.Packing.data(), bound, H.Body.data(), H.Body.size(), PACKING_LEVEL);
    if (ZSTD_isError(size)) return;
    H.PackedBytes += size;
    H.Moments.push_back({frame, std::vector<uint8_t>(H.Packing.begin(), H.Packing.begin() + ptrdiff_t(size))});
}

// Drops whole stretches from a key moment to the next, oldest first, while
// what is left still reaches back the seconds asked for.
void TrimToLimit() {
    uint64_t limit = uint64_t(H.Seconds) * FRAMES_PER_SECOND;
    while (H.Moments.size() >= 2 && H.Moments[1].Frame + limit <= CurrentFrame()) {
        uint64_t next = H.Moments[1].Frame;
        H.PackedBytes -= H.Moments.front().Packed.size();
        H.Moments.pop_front();
        while (H.FirstFrame < next) {
            H.Frames.pop_front();
            ++H.FirstFrame;
        }
    }
    // Replays start at a kept frame's end; a recording keeps all of its own.
    uint64_t needed = std::min(H.Frames.front().Sighting, Journal.KeepFrom);
    if (needed - Journal.Base >= SIGHTING_TRIM && needed - Journal.Base <= Journal.Sightings.size()) {
        Journal.Sightings.erase(Journal.Sightings.begin(),
                                Journal.Sightings.begin() + ptrdiff_t(needed - Journal.Base));
        Journal.Next -= std::min<size_t>(Journal.Next, size_t(needed - Journal.Base));
        Journal.Base = needed;
    }
}

bool Unpack(const KeyMoment& moment) {
    if (!H.Unpacker) H.Unpacker = ZSTD_createDCtx();
    unsigned long long size = ZSTD_getFrameContentSize(moment.Packed.data(), moment.Packed.size());
    if (!H.Unpacker || size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return false;
    H.Body.resize(size_t(size));
    size_t got = ZSTD_decompressDCtx(H.Unpacker, H.Body.data(), H.Body.size(), moment.Packed.data(),
                                     moment.Packed.size());
    return !ZSTD_isError(got) && got == H.Body.size();
}

}  // namespace

void SetRewindSeconds(int seconds) { WantedSeconds.store(std::clamp(seconds, 0, REWIND_MOST_SECONDS)); }
int RewindSeconds() { return WantedSeconds.load(); }

void ClearRewindHistory() {
    H.Stretch.clear();
    H.Started = false;
    H.Frames.clear();
    H.Moments.clear();
    H.PackedBytes = 0;
    ++H.Generation;
    // A host's replay of a recording goes on; a recording keeps its sightings.
    bool ownReplay = H.RunningAgain;
    H.RunningAgain = false;
    if (Journal.Mode == JOURNAL_REPLAYING && !ownReplay) return;
    if (Journal.KeepFrom == KEEP_NONE) {
        Journal = JoypadJournal{};
    } else {
        Journal.Mode = JOURNAL_RECORDING;
    }
}

void KeepFrameInHistory(uint32_t cycles, uint64_t passes) {
    int wanted = WantedSeconds.load(std::memory_order_relaxed);
    if (wanted != H.Seconds) {
        H.Seconds = wanted;
        if (wanted == 0) ClearRewindHistory();
    }
    if (H.Seconds == 0 || Machine.RomImage == nullptr) return;
    if (!H.Started) StartHistory();
    H.Stretch.clear();  // play goes on: the way back starts afresh
    H.Frames.push_back(
        {Journal.Writes, Journal.Base + Journal.Sightings.size(), Journal.Keys, cycles, passes});
    uint64_t frame = CurrentFrame();
    if (H.Moments.empty() || frame % REWIND_KEY_EVERY == 0) TakeKeyMoment(frame);
    if (H.Moments.empty()) {  // nothing to go back to without a first moment
        ClearRewindHistory();
        return;
    }
    TrimToLimit();
}

// Runs the frames from `moment` to `target` again, seeing the keys they saw
// the first time, and keeps each frame's body in the stretch. False if a
// frame did not end or a load came in between.
bool RunStretchAgain(const KeyMoment& moment, uint64_t target, bool (*runFrame)()) {
    H.Stretch.clear();
    H.StretchFirst = moment.Frame;
    H.Stretch.push_back(H.Body);
    const KeptFrame& from = FrameAt(moment.Frame);
    Journal.Mode = JOURNAL_REPLAYING;
    Journal.Writes = from.Writes;
    Journal.Next = size_t(from.Sighting - Journal.Base);
    Journal.Keys = from.SeenKeys;
    uint64_t generation = H.Generation;
    H.RunningAgain = true;
    for (uint64_t frame = moment.Frame; frame < target; ++frame) {
        bool ended = runFrame();
        if (H.Generation != generation) return false;
        if (!ended) {  // paused or stopped on the way: the machine is not where the history says
            ClearRewindHistory();
            return false;
        }
        H.Stretch.emplace_back();
        SaveStateBody(H.Stretch.back());
    }
    H.RunningAgain = false;
    return true;
}

bool StepBackOneFrame(uint32_t* cycles, uint64_t* passes, bool (*runFrame)()) {
    if (!H.Started || H.Frames.size() < 2) return false;
    uint64_t target = CurrentFrame() - 1;
    if (H.Moments.empty() || target < H.Moments.front().Frame || target < H.Floor) return false;
    if (target >= H.StretchFirst && target < H.StretchFirst + H.Stretch.size()) {
        const std::vector<uint8_t>& body = H.Stretch[size_t(target - H.StretchFirst)];
        if (!LoadStateBody(body.data(), body.size(), nullptr)) return false;
    } else {
        const KeyMoment* moment = &H.Moments.front();
        for (const KeyMoment& m : H.Moments)
            if (m.Frame <= target) moment = &m;
        if (!Unpack(*moment) || !LoadStateBody(H.Body.data(), H.Body.size(), nullptr)) return false;
        if (!RunStretchAgain(*moment, target, runFrame)) return false;
    }
    *cycles = H.Frames.back().Cycles;

    // The machine is the one that ended the target frame; what came after is
    // forgotten, and the journal records again from there. The keys the
    // player holds now are left alone: the next P1 write sees them.
    const KeptFrame& at = FrameAt(target);
    *passes = at.Passes;
    Journal.Mode = JOURNAL_RECORDING;
    Journal.Writes = at.Writes;
    Journal.Sightings.resize(size_t(at.Sighting - Journal.Base));
    Journal.Next = 0;
    Journal.Keys = at.SeenKeys;
    H.Frames.pop_back();
    while (H.Moments.back().Frame > target) {
        H.PackedBytes -= H.Moments.back().Packed.size();
        H.Moments.pop_back();
    }
    return true;
}

size_t RewindFramesKept() {
    if (!H.Started || H.Moments.empty()) return 0;
    return size_t(CurrentFrame() - H.Moments.front().Frame);
}

size_t RewindBytesKept() { return H.PackedBytes; }

void HoldRewindFloor(bool hold) { H.Floor = hold && H.Started && !H.Frames.empty() ? CurrentFrame() : 0; }
