// Preloaded into the program by the sound end-to-end driver: gives SDL's disk
// audio driver the steady clock of a sound card.
//
// The disk driver writes a device buffer to its file and then sleeps a
// buffer's length (SDL_Delay, which calls nanosleep), measured from whenever
// it wakes: every late wake-up and every write adds to the next, so on a busy
// machine the "device" takes its sound a few per cent slower than real time.
// A sound card's crystal keeps its rate whatever the host does. So for SDL's
// audio threads (named "SDLAudio..."), each sleep here ends at a due time
// counted from one start, one request after the other, the way a card's
// buffers fall due; a thread that falls more than RESYNC behind starts
// counting afresh. Every other thread sleeps as it asked.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr int64_t NANOS = 1000000000;
constexpr int64_t RESYNC = 100000000;  // 100 ms

enum ThreadKind : int8_t { UNKNOWN, AUDIO, OTHER };
thread_local ThreadKind Kind = UNKNOWN;
thread_local int64_t Due = -1;  // nanoseconds of CLOCK_MONOTONIC

int64_t Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * NANOS + t.tv_nsec;
}

bool IsAudioThread() {
    if (Kind == UNKNOWN) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        Kind = std::strncmp(name, "SDLAudio", 8) == 0 ? AUDIO : OTHER;
    }
    return Kind == AUDIO;
}

}  // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
    using Sleep = int (*)(const timespec*, timespec*);
    static Sleep real = reinterpret_cast<Sleep>(dlsym(RTLD_NEXT, "nanosleep"));
    if (!IsAudioThread() || !request) return real(request, remaining);
    int64_t now = Now();
    if (Due < 0 || now - Due > RESYNC) Due = now;
    Due += int64_t(request->tv_sec) * NANOS + request->tv_nsec;
    timespec due = {time_t(Due / NANOS), long(Due % NANOS)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
    if (remaining) *remaining = {0, 0};
    return 0;
}
