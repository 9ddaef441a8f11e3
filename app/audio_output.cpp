// Sound out of the desktop program.
//
// The emulation thread keeps the machine at its own clock's pace in real time
// (frame_pacer.cpp): a second of machine time takes a second. Once per frame
// it runs the sound unit and moves the finished frames, as they are, into the
// ring; SDL's audio thread takes them out a device buffer at a time. The unit
// synthesises band-limited at the device's rate, so nothing is resampled
// here. The two clocks (the host's steady clock that paces the machine, and
// the sound card's) differ a little, so the emulation thread nudges the unit's
// output rate (SetSoundRateAdjust, which moves the band-limited steps) by at
// most 0.5 % to hold the ring near TARGET_MS of sound: more frames per
// emulated second while the ring runs low, fewer while it runs high. 0.5 % is
// about a twelfth of a semitone, and the nudge changes slowly, so the pitch
// never wobbles audibly. The fill it holds is the one at which the player
// started, so the pitch is right from the start.
//
// The ring's fill is a saw-tooth: up by a frame's sound at each push, down by
// a device buffer at each callback. Measured at the pushes, the callbacks'
// teeth would beat with the frames and wobble the pitch; so the level the
// rate control reads is what the ring holds on average over the device's
// buffers: the ring, plus what the device still holds of the buffer it took
// last (it plays that out at its rate), less half a buffer.
//
// Latency: a frame waits in the ring about TARGET_MS (40 ms), then in the
// device buffer up to DEVICE_BUFFER_MS (20 ms): about 60 ms at most.
//
// The ring is a SoundRing (output/sound_ring.h). The player (the device callback)
// only ever plays what the ring holds, or silence. It starts playing once the
// ring holds TARGET_MS and half a device buffer (the first callback takes a
// buffer at once), fading in; when the ring runs dry it counts an underrun,
// plays silence and waits for the ring to fill again. While the sound is off,
// Tab is held, the game goes back (rewind) or is paused, it fades out over FADE_MS (no click) and
// then drops whatever reaches the ring.
#include "app/audio_output.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/frame_pacer.h"
#include "door/machine_door.h"
#include "output/sound_output.h"
#include "output/sound_ring.h"

namespace {

constexpr int DEVICE_BUFFER_MS = 20;  // a whole number of ms at 8000, 22050 and 44100 Hz
constexpr int TARGET_MS = 40;         // the ring's fill the rate control holds, on average
constexpr int LIMIT_MS = 120;         // the ring never holds more: beyond, frames are dropped
constexpr int FADE_MS = 5;
// The emulation thread feeds once a frame (about 17 ms): a feed two frames'
// time after the one before is late, held up by the host. An underrun with no
// feed for that long, or within RECOVERY_NS of a late feed (while the ring
// fills again), came of such a hold-up.
constexpr int64_t LATE_FEED_NS = 34000000;
constexpr int64_t RECOVERY_NS = 500000000;
constexpr double MAX_ADJUST = 0.005;  // the rate control's reach: +-0.5 %
constexpr double FILL_SMOOTHING = 1.0 / 32;  // the fill is averaged over about 32 frames
constexpr int32_t GAIN_ONE = 1 << 15;
constexpr size_t MOVE_CHUNK = 1024;  // frames read from the unit at a time

int FramesIn(int rate, int ms) { return rate * ms / 1000; }

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --- Shared between the threads (atomics and the ring only) ---

SoundRing Ring;  // stereo frames: left, right
std::atomic<bool> SoundOn{true};
std::atomic<bool> Stereo{true};
// The open device's generation (high 32 bits) and rate (low; 0 while no device
// is open). One word, so the emulation thread reads both at once.
std::atomic<uint64_t> DeviceFormat{0};
// The generation the emulation thread feeds (it has asked for the ring to be
// emptied of what came before): the player of that generation may start.
std::atomic<uint32_t> FedGeneration{0};
// Before the emulation thread feeds sound after a pause in feeding, it asks the
// player to empty the ring (DrainRequest) and waits until it has (DrainDone):
// so nothing from before, of another rate or from before a mute, is played.
std::atomic<uint32_t> DrainRequest{0}, DrainDone{0};
std::atomic<uint64_t> Underruns{0};
std::atomic<uint64_t> UnderrunsFeedLate{0};  // of those, with the feed late
std::atomic<uint64_t> LateFeeds{0};
std::atomic<int64_t> LastLateFeedAt{0};  // steady-clock nanoseconds
std::atomic<uint64_t> FramesDropped{0};
std::atomic<uint64_t> FramesPlayed{0};
std::atomic<uint64_t> FramesFromRing{0};
std::atomic<uint64_t> FramesProduced{0};
// Steady-clock nanoseconds of the first and the latest frame fed with sound.
std::atomic<int64_t> FirstFedAt{0}, LastFedAt{0};
// Steady-clock nanoseconds of the player's last callback: since then the
// device has been playing out the buffer it took.
std::atomic<int64_t> LastTakenAt{0};
// Times the player started playing (after an open, a silence or an underrun).
std::atomic<uint32_t> PlayStarts{0};
std::atomic<int> BufferFrames{0};

// --- The window thread's own ---

int Rate = 22050;
bool AudioStarted = false;     // SDL's audio subsystem is initialised
bool ReportedNoSound = false;  // the one line on stderr has been printed
SDL_AudioDeviceID Device = 0;
uint32_t Generation = 0;
std::chrono::steady_clock::time_point OpenedAt;
// The last device's: how long it was open, and FramesPlayed before it opened
// (the disk driver's stream file holds that device's frames only).
double SecondsOpen = 0;
uint64_t PlayedBeforeDevice = 0;

// --- The audio thread's own (set before its device opens) ---

struct Player {
    uint32_t Generation = 0;
    size_t StartFrames = 0;  // the fill at which playing starts
    int32_t GainStep = 1;    // per frame, so that a fade lasts FADE_MS
    bool Playing = false;
    int32_t Gain = 0;  // 0 .. GAIN_ONE
    // Frames of this device's stream: given to it so far, where the playing
    // under way started, and the longest stretch played whole (from a start to
    // an underrun, a fade out or the last frame played), for the report: a
    // busy host can break the sound now and then, and a listener (or a test)
    // judges it where it was whole.
    uint64_t Position = 0, StretchFrom = 0, LongestFrom = 0, LongestTo = 0;
};
Player Playback;  // read by the window thread once the device has closed

// --- The emulation thread's own ---

struct Feeder {
    bool Feeding = false;
    uint32_t Generation = 0;
    double AverageFill = 0;  // frames
    double Target = 0;       // frames: the level at which the player started
    uint32_t PlayStartsSeen = 0;
    double Adjust = 1;
    uint32_t Request = 0;  // the last drain asked for
    int16_t Chunk[MOVE_CHUNK * 2];
};
Feeder Feed;

size_t RingFrames() { return SoundRingFill(Ring) / 2; }

// Consumer side (the player, or the window thread while no device is open):
// drops up to `frames` of the oldest frames.
void DropFrames(size_t frames) {
    int16_t scratch[1024];
    for (size_t samples = frames * 2; samples > 0;) {
        size_t popped = PopSoundSamples(Ring, scratch, std::min<size_t>(samples, 1024));
        if (popped == 0) break;
        samples -= popped;
    }
}

void DrainRing() { DropFrames(SIZE_MAX / 2); }

void ServeDrainRequest() {
    uint32_t request = DrainRequest.load(std::memory_order_acquire);
    if (request == DrainDone.load(std::memory_order_relaxed)) return;
    DrainRing();
    DrainDone.store(request, std::memory_order_release);
}

void ReportNoSound(const char* why) {
    if (ReportedNoSound) return;
    ReportedNoSound = true;
    std::fprintf(stderr, "zolvo: no sound (%s); running silent\n", why);
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA driver opens the default device through the ALSA library, which
// prints its own complaints on stderr when there is no card or no server.
// The program says it once, in its own line: the library's are silenced.
// Nothing to do when SDL has not loaded the library (another driver).
void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(IgnoreAlsaError);
    dlclose(alsa);  // SDL keeps it loaded
}

bool Audible() {
    return SoundOn.load(std::memory_order_relaxed) && !IsPaused() && !IsUnthrottled() && !IsRewinding();
}

// Scales the frames by the gain, which moves one step per frame towards
// `target`, and mixes both sides into each for mono.
void ApplyGain(int16_t* frames, size_t count, int32_t target, bool stereo) {
    Player& p = Playback;
    for (size_t i = 0; i < count; ++i) {
        if (p.Gain < target) p.Gain = std::min(target, p.Gain + p.GainStep);
        if (p.Gain > target) p.Gain = std::max(target, p.Gain - p.GainStep);
        int32_t left = frames[2 * i], right = frames[2 * i + 1];
        if (!stereo) left = right = (left + right) / 2;
        frames[2 * i] = int16_t(left * p.Gain / GAIN_ONE);
        frames[2 * i + 1] = int16_t(right * p.Gain / GAIN_ONE);
    }
}

// SDL's audio thread: fills the device's buffer (stereo int16 frames).
void PlayFrames(void*, Uint8* stream, int length) {
    Player& p = Playback;
    auto* frames = reinterpret_cast<int16_t*>(stream);
    size_t count = size_t(length) / (2 * sizeof(int16_t));
    FramesPlayed.fetch_add(count, std::memory_order_relaxed);
    uint64_t at = p.Position;
    p.Position += count;
    bool audible = Audible();
    bool fed = FedGeneration.load(std::memory_order_acquire) == p.Generation;
    ServeDrainRequest();
    LastTakenAt.store(SteadyNanoseconds(), std::memory_order_relaxed);
    if (audible && !p.Playing && fed && RingFrames() >= p.StartFrames) {
        p.Playing = true;  // from gain 0: a fade in
        p.StretchFrom = at;
        // What came in beyond the start while the ring filled goes, unheard:
        // the sound starts with the wait the rate control holds.
        DropFrames(RingFrames() - p.StartFrames);
        PlayStarts.fetch_add(1, std::memory_order_release);
    }
    if (!p.Playing) {
        std::fill(frames, frames + count * 2, int16_t(0));
        if (!audible) DrainRing();  // else the ring is filling up to start
        return;
    }
    size_t got = PopSoundSamples(Ring, frames, count * 2) / 2;
    FramesFromRing.fetch_add(got, std::memory_order_relaxed);
    if (at + got - p.StretchFrom > p.LongestTo - p.LongestFrom) {
        p.LongestFrom = p.StretchFrom;
        p.LongestTo = at + got;
    }
    std::fill(frames + got * 2, frames + count * 2, int16_t(0));
    ApplyGain(frames, got, audible ? GAIN_ONE : 0, Stereo.load(std::memory_order_relaxed));
    if (!audible && (p.Gain == 0 || got < count)) {  // faded out, or nothing left to fade
        DrainRing();
        p.Playing = false;
        p.Gain = 0;
    } else if (got < count) {
        if (audible) {
            Underruns.fetch_add(1, std::memory_order_relaxed);
            int64_t now = SteadyNanoseconds();
            if (now - LastFedAt.load(std::memory_order_relaxed) > LATE_FEED_NS ||
                now - LastLateFeedAt.load(std::memory_order_relaxed) < RECOVERY_NS)
                UnderrunsFeedLate.fetch_add(1, std::memory_order_relaxed);
        }
        p.Playing = false;
        p.Gain = 0;
    }
}

bool OpenDevice() {
    if (!AudioStarted) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = Rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;  // mono plays both sides mixed into each
    want.samples = Uint16(FramesIn(Rate, DEVICE_BUFFER_MS));
    want.callback = PlayFrames;
    // The audio thread starts inside SDL_OpenAudioDevice: its player is set first.
    Playback = Player{};
    Playback.Generation = Generation + 1;
    Playback.StartFrames = size_t(FramesIn(Rate, TARGET_MS)) + want.samples / 2;
    Playback.GainStep = std::max(1, GAIN_ONE / std::max(1, FramesIn(Rate, FADE_MS)));
    PlayedBeforeDevice = FramesPlayed.load();
    // No changes allowed: SDL converts to whatever the device really takes.
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!Device) {
        ReportNoSound(SDL_GetError());
        return false;
    }
    ++Generation;
    BufferFrames.store(have.samples);
    DeviceFormat.store(uint64_t(Generation) << 32 | uint32_t(Rate), std::memory_order_release);
    OpenedAt = std::chrono::steady_clock::now();
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void CloseDevice() {
    if (!Device) return;
    DeviceFormat.store(uint64_t(Generation) << 32, std::memory_order_release);
    SDL_CloseAudioDevice(Device);  // returns once the audio thread has ended
    Device = 0;
    BufferFrames.store(0);
    SecondsOpen = std::chrono::duration<double>(std::chrono::steady_clock::now() - OpenedAt).count();
    // No player now: this thread is the ring's consumer until the next device.
    ServeDrainRequest();
    DrainRing();
}

void PrintReport() {
    if (!std::getenv("ZOLVO_SOUND_REPORT")) return;
    std::fprintf(stderr,
                 "zolvo: sound report: rate %d Hz, open %.3f s, fed %.3f s, played %llu frames, from the ring %llu, "
                 "produced %llu, underruns %llu (%llu with the feed late), dropped %llu, longest whole stretch frames %llu "
                 "to %llu, late feeds %llu\n",
                 Rate, SecondsOpen, (LastFedAt.load() - FirstFedAt.load()) * 1e-9,
                 (unsigned long long)(FramesPlayed.load() - PlayedBeforeDevice),
                 (unsigned long long)FramesFromRing.load(), (unsigned long long)FramesProduced.load(),
                 (unsigned long long)Underruns.load(), (unsigned long long)UnderrunsFeedLate.load(),
                 (unsigned long long)FramesDropped.load(),
                 (unsigned long long)Playback.LongestFrom, (unsigned long long)Playback.LongestTo,
                 (unsigned long long)LateFeeds.load());
    PrintPaceReport();
}

// Emulation thread: discards whatever the unit still holds.
void DiscardQueuedFrames() {
    while (ReadSoundFrames(Feed.Chunk, MOVE_CHUNK) > 0) {
    }
}

// Moves the unit's finished frames into the ring, up to its limit; returns
// how many went in.
size_t MoveQueuedFrames(int rate) {
    size_t limit = size_t(FramesIn(rate, LIMIT_MS)), fill = RingFrames();
    size_t room = limit > fill ? limit - fill : 0, moved = 0;
    while (size_t count = ReadSoundFrames(Feed.Chunk, MOVE_CHUNK)) {
        FramesProduced.fetch_add(count, std::memory_order_relaxed);
        size_t put = PushSoundSamples(Ring, Feed.Chunk, std::min(count, room) * 2) / 2;
        if (put < count) FramesDropped.fetch_add(count - put, std::memory_order_relaxed);
        room -= put;
        moved += put;
    }
    return moved;
}

// The ring's fill on average over the device's buffers: the ring, plus what
// the device still holds of the buffer it took last, less half a buffer.
// Measured just after a push, that is at the top of the pushes' saw-tooth;
// half the push below is the level on average. The level at which the player
// started (about TARGET_MS; kept within a quarter of it) is the one held.
void ControlRate(int rate, size_t pushed) {
    double buffer = BufferFrames.load(std::memory_order_relaxed);
    double playedOut = (SteadyNanoseconds() - LastTakenAt.load(std::memory_order_relaxed)) * 1e-9 * rate;
    double held = std::clamp(buffer - playedOut, 0.0, buffer);
    double level = double(RingFrames()) + held - buffer / 2 - pushed / 2.0;
    double target = FramesIn(rate, TARGET_MS);
    uint32_t starts = PlayStarts.load(std::memory_order_acquire);
    if (starts != Feed.PlayStartsSeen) {
        Feed.PlayStartsSeen = starts;
        Feed.AverageFill = level;
        Feed.Target = std::clamp(level, 0.75 * target, 1.25 * target);
    }
    Feed.AverageFill += (level - Feed.AverageFill) * FILL_SMOOTHING;
    double error = (Feed.Target - Feed.AverageFill) / target;  // >0: too little sound waits
    Feed.Adjust = 1 + MAX_ADJUST * std::clamp(2 * error, -1.0, 1.0);
}

}  // namespace

void OpenAudio() {
    DrainRing();  // no device yet: this thread is the consumer
    FedGeneration.store(0);
    DrainDone.store(DrainRequest.load());
    FramesPlayed.store(0);
    FramesFromRing.store(0);
    FramesProduced.store(0);
    FirstFedAt.store(0);
    LastFedAt.store(0);
    Underruns.store(0);
    UnderrunsFeedLate.store(0);
    LateFeeds.store(0);
    LastLateFeedAt.store(0);
    FramesDropped.store(0);
    SecondsOpen = 0;
    PlayedBeforeDevice = 0;
    ReportedNoSound = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ReportNoSound(SDL_GetError());
        return;
    }
    AudioStarted = true;
    QuietAlsa();
    OpenDevice();
}

void CloseAudio() {
    CloseDevice();
    if (AudioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
    PrintReport();
}

void SetAudioOn(bool on) { SoundOn.store(on, std::memory_order_relaxed); }
bool AudioOn() { return SoundOn.load(std::memory_order_relaxed); }
void SetAudioStereo(bool stereo) { Stereo.store(stereo, std::memory_order_relaxed); }
bool AudioStereo() { return Stereo.load(std::memory_order_relaxed); }
int AudioRate() { return Rate; }

void SetAudioRate(int rate) {
    if (!IsSoundRate(rate) || rate == Rate) return;
    Rate = rate;
    if (!AudioStarted) return;  // OpenAudio opens at this rate, or there is no sound
    CloseDevice();
    OpenDevice();
}

void FeedAudio() {
    uint64_t format = DeviceFormat.load(std::memory_order_acquire);
    int rate = int(format & 0xFFFFFFFF);
    uint32_t generation = uint32_t(format >> 32);
    // Nothing is synthesised without a device, with the sound off, or while
    // Tab is held (the unit still runs: its state stays the game's).
    // Going back is silent too; play afterwards starts with a fade in.
    bool wanted = rate != 0 && SoundOn.load(std::memory_order_relaxed) && !IsUnthrottled() && !IsRewinding();
    SetSoundEnabled(wanted);
    if (wanted) SetSoundFormat(rate, true);
    SetSoundRateAdjust(Feed.Adjust);
    FlushSoundOutput();
    if (!wanted) {
        Feed.Feeding = false;
        DiscardQueuedFrames();
        return;
    }
    if (!Feed.Feeding || generation != Feed.Generation) {
        // What went into the ring before is another device's, or from before
        // a silence: the player drops it and starts with what comes now.
        DrainRequest.store(++Feed.Request, std::memory_order_release);
        Feed.Feeding = true;
        Feed.Generation = generation;
        Feed.AverageFill = Feed.Target = FramesIn(rate, TARGET_MS);
        Feed.Adjust = 1;
        FedGeneration.store(generation, std::memory_order_release);
    }
    if (DrainDone.load(std::memory_order_acquire) != Feed.Request) {  // the player has not emptied it yet
        DiscardQueuedFrames();
        return;
    }
    ControlRate(rate, MoveQueuedFrames(rate));
    int64_t now = SteadyNanoseconds(), last = LastFedAt.load(std::memory_order_relaxed);
    if (FirstFedAt.load(std::memory_order_relaxed) == 0) FirstFedAt.store(now, std::memory_order_relaxed);
    else if (now - last > LATE_FEED_NS) {  // after a silence too
        LateFeeds.fetch_add(1, std::memory_order_relaxed);
        LastLateFeedAt.store(now, std::memory_order_relaxed);
    }
    LastFedAt.store(now, std::memory_order_relaxed);
}

bool AudioDeviceOpen() { return BufferFrames.load() != 0; }
uint64_t AudioUnderruns() { return Underruns.load(); }
uint64_t AudioFramesDropped() { return FramesDropped.load(); }
uint64_t AudioFramesPlayed() { return FramesPlayed.load(); }
uint64_t AudioFramesFromRing() { return FramesFromRing.load(); }
uint64_t AudioFramesProduced() { return FramesProduced.load(); }
int AudioBufferFrames() { return BufferFrames.load(); }
