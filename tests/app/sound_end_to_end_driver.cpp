// The real program at its real-time pace under a virtual X server, its sound
// through SDL's disk driver, which writes the device's stream to a file as the
// device takes it:
//   zolvo_sound_end_to_end <zolvo> <ROM> <caption> <seconds> <rate> [tone <x> | clock]
// 1. starts `zolvo` on a copy of ROM (its battery save stays in a temporary
//    folder, with a settings file choosing the sound rate) with
//    SDL_AUDIODRIVER=disk and ZOLVO_SOUND_REPORT set, waits for the caption,
//    lets it run <seconds> of real time, sends Escape and expects exit code 0;
// 2. reads the program's sound and pace reports from its stderr: at most one
//    underrun while the game fed the device on time (a host busy with other
//    work holds the program up now and then; the program says which
//    underruns came of that, and how much real time its pace gave up);
//    the game made sound for the whole run, as long as the real time it ran
//    (first to last frame fed, less the time given up) within 2 %; the
//    stream is what the program played and as long as the device was open
//    within 2 %; the machine ran 4194304 cycles a second of the real time not
//    given up, within 1 % (and the 4 frames behind its pace catches up);
// 3. with `tone <x>` (a steady square of period value x on the left only,
//    131072 / (2048 - x) Hz), over the longest stretch the program reports
//    having played without a break: the left side never falls silent for
//    1 ms or more; from a second into the tone, for at least 1 s, it is in
//    tune within 0.1 % (0.6 % on a run the host held up, when the program's
//    rate control may be evening out its ring), and every part of its
//    spectrum that is not a harmonic is at least 50 dB below it; the right
//    stays silent all along;
// 4. with `clock` (the app_clock cartridge, which turns its picture over at
//    each second of the cartridge's clock): 20 seconds of that clock take
//    20 s of real time, within 0.2 s (and the real time the pace gave up).
// The disk driver would take its sound a few per cent slower than real time
// on a busy machine (it sleeps a buffer's length after each write, from
// whenever it wakes); the preloaded STEADY_AUDIO_CLOCK library gives it a
// sound card's steady clock (steady_audio_clock.cpp). The driver watches the
// stream file grow to check that the device keeps real time within 0.1 %.
// Prints what it checks; exit code 0 when everything held.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/spectrum.h"

namespace {

constexpr auto WAIT_LIMIT = std::chrono::seconds(20);
constexpr double SETTLE_SECONDS = 1.0;  // the tone is measured after this
// Playing after a break fades in over 5 ms, and the program's rate control
// starts afresh from the ring's new fill: a step in its rate, a frame's sound
// (and the ring's wait) later.
constexpr double AFTER_BREAK_SECONDS = 0.1;
constexpr double MEASURED_SECONDS = 1.0;  // the tone is measured for at least this long
// A busy host holds the program up now and then, and the device runs dry; the
// program says which underruns came of that. Of the others, one is let pass:
// a feed that cannot keep up runs dry again and again.
constexpr unsigned long long MAX_UNDERRUNS = 1;
// The program's pace: it catches up from at most 4 console frames behind.
constexpr unsigned long long RESYNC_FRAMES = 4;
constexpr double CONSOLE_FRAME_SECONDS = 70224.0 / 4194304;
// The tone's pitch is right within 0.1 %. On a run that the host held up, the
// program's rate control evens out the ring's fill again by moving its rate up
// to 0.5 % for seconds, so the pitch may wander that much further, and each
// harmonic h by h times as much within a window. A wrong rate or period, or
// an image, is further off.
constexpr double PITCH_TOLERANCE = 0.001, RATE_CONTROL_REACH = 0.005;
constexpr int CLOCK_SECONDS = 20;       // the cartridge clock's seconds measured

using Clock = std::chrono::steady_clock;

bool Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

pid_t StartProgram(const char* program, const char* rom, const char* model, const std::string& stream,
                   const std::string& log, const std::string& settings) {
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);
        setenv("ZOLVO_SOUND_REPORT", "1", 1);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        std::string preload = STEADY_AUDIO_CLOCK;
        if (const char* more = std::getenv("LD_PRELOAD")) preload = preload + ":" + more;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        if (model) execl(program, program, "--model", model, rom, static_cast<char*>(nullptr));
        else execl(program, program, rom, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

std::string WindowName(Display* display, Window window) {
    char* plain = nullptr;
    std::string name;
    if (XFetchName(display, window, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

Window FindWindowNamed(Display* display, Window root, const std::string& caption) {
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = WindowName(display, children[i]) == caption ? children[i]
                                                             : FindWindowNamed(display, children[i], caption);
    if (children) XFree(children);
    return found;
}

Window WaitForWindow(Display* display, const std::string& caption) {
    auto deadline = Clock::now() + WAIT_LIMIT;
    while (Clock::now() < deadline) {
        if (Window window = FindWindowNamed(display, DefaultRootWindow(display), caption)) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void SendEscape(Display* display, Window window) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_Escape);
    key.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display);
}

bool ExitedWithZero(pid_t child) {
    auto deadline = Clock::now() + WAIT_LIMIT;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A pixel near the bottom middle of the window (the picture fills the bottom
// of the client area), or -1 when the server gives no image.
long SamplePixel(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.height < 8) return -1;
    XImage* image = XGetImage(display, window, attributes.width / 2, attributes.height - 4, 1, 1, AllPlanes, ZPixmap);
    if (!image) return -1;
    long pixel = long(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

// What the driver sees while the program runs: when the stream file grew (in
// bytes) and when the picture changed, in seconds from the window's showing.
struct Watch {
    std::vector<std::pair<double, double>> Growth;
    std::vector<double> PictureChanges;
};

Watch WatchRun(Display* display, Window window, const std::string& stream, double seconds, bool picture) {
    Watch watch;
    auto started = Clock::now();
    off_t lastSize = -1;
    long lastPixel = -1;
    int round = 0;
    while (SecondsSince(started) < seconds) {
        struct stat info;
        if (stat(stream.c_str(), &info) == 0 && info.st_size != lastSize) {
            lastSize = info.st_size;
            watch.Growth.push_back({SecondsSince(started), double(info.st_size)});
        }
        if (picture && ++round % 2 == 0) {
            long pixel = SamplePixel(display, window);
            if (pixel >= 0 && lastPixel >= 0 && pixel != lastPixel) watch.PictureChanges.push_back(SecondsSince(started));
            if (pixel >= 0) lastPixel = pixel;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return watch;
}

// The rate at which the device took frames (4 bytes each) in real time: the
// least-squares slope of the file's growth after the first second. The file
// grows by the C library's buffer, not by the device's, and the fit averages
// that saw-tooth out.
double DeviceRate(const Watch& watch) {
    double n = 0, st = 0, sb = 0, stt = 0, stb = 0;
    for (auto [t, bytes] : watch.Growth) {
        if (t < SETTLE_SECONDS) continue;
        n += 1, st += t, sb += bytes, stt += t * t, stb += t * bytes;
    }
    if (n < 10) return 0;
    return (n * stb - st * sb) / (n * stt - st * st) / 4;
}

struct Report {
    int Rate = 0;
    double SecondsOpen = 0, SecondsFed = 0;
    unsigned long long Played = 0, FromRing = 0, Produced = 0, Underruns = 0, UnderrunsFeedLate = 0, Dropped = 0;
    unsigned long long WholeFrom = 0, WholeTo = 0;  // the longest stretch played without a break
    unsigned long long LateFeeds = 0;  // frames fed two frames' time after the one before
    unsigned long long Presented = 0, NotPresented = 0;
    double MachineSeconds = 0, PacedSeconds = 0, GivenUpSeconds = 0;
    bool HasSound = false, HasPace = false;
};

bool ReadReport(const std::string& log, Report* r) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::printf("zolvo said: %s\n", line.c_str());
        if (std::sscanf(line.c_str(),
                        "zolvo: sound report: rate %d Hz, open %lf s, fed %lf s, played %llu frames, from the ring %llu, "
                        "produced %llu, underruns %llu (%llu with the feed late), dropped %llu, longest whole stretch "
                        "frames %llu to %llu, late feeds %llu",
                        &r->Rate, &r->SecondsOpen, &r->SecondsFed, &r->Played, &r->FromRing, &r->Produced, &r->Underruns,
                        &r->UnderrunsFeedLate, &r->Dropped, &r->WholeFrom, &r->WholeTo, &r->LateFeeds) == 12)
            r->HasSound = true;
        if (std::sscanf(line.c_str(),
                        "zolvo: pace report: %llu frames presented, %llu not, machine time %lf s in %lf s, %lf s given "
                        "up behind",
                        &r->Presented, &r->NotPresented, &r->MachineSeconds, &r->PacedSeconds, &r->GivenUpSeconds) == 5)
            r->HasPace = true;
    }
    return r->HasSound && r->HasPace;
}

bool Within(double value, double expected, double tolerance) {
    return std::fabs(value - expected) <= tolerance * expected;
}

// Rising zero crossings of the left side in [begin, end), placed between
// samples by interpolation.
std::vector<double> RisingCrossings(const std::vector<int16_t>& stream, size_t begin, size_t end) {
    std::vector<double> crossings;
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) {
        int before = stream[2 * i - 2], after = stream[2 * i];
        if (before < 0 && after >= 0) crossings.push_back(double(i - 1) + double(-before) / double(after - before));
    }
    return crossings;
}

// Periods per stream frame between the first and the last crossing.
double CyclesPerFrame(const std::vector<double>& crossings) {
    if (crossings.size() < 2) return 0;
    return double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

// Magnitude spectrum of the left side, n frames (a power of two) from
// `begin`, Blackman-Harris window; bin k is k / n cycles per frame.
std::vector<double> Spectrum(const std::vector<int16_t>& stream, size_t begin, size_t n) {
    return WindowedSpectrum(n, [&](size_t i) { return stream[2 * (begin + i)]; });
}

// The strongest component that is not a harmonic, relative to the
// fundamental, over consecutive windows of the left side from `begin` to
// `end`: in each window the tone's own pitch (from its crossings) places the
// harmonics, and bins within 6 of one (and within `wander` of its frequency)
// are skipped, as are those below 50 Hz (the output's high-pass).
struct Spur {
    double Db = -999, Hz = 0, AtSecond = 0;
};

Spur WorstSpur(const std::vector<int16_t>& stream, size_t begin, size_t end, int rate, double wander) {
    const size_t n = rate >= 44100 ? 16384 : 8192;
    Spur worst;
    for (size_t at = begin; at + n <= end; at += n) {
        double f0 = CyclesPerFrame(RisingCrossings(stream, at, at + n));  // cycles per frame
        if (f0 <= 0) continue;
        std::vector<double> mag = Spectrum(stream, at, n);
        double bin = 1.0 / double(n), fundamental = 0;
        for (size_t k = 0; k < mag.size(); ++k)
            if (std::fabs(double(k) * bin - f0) < 6 * bin) fundamental = std::max(fundamental, mag[k]);
        for (size_t k = size_t(50.0 / rate / bin); k < mag.size(); ++k) {
            double f = double(k) * bin, harmonic = std::round(f / f0) * f0;
            if (std::fabs(f - harmonic) < 6 * bin + wander * harmonic) continue;
            double db = 20 * std::log10(mag[k] / fundamental);
            if (db > worst.Db) worst = {db, f * rate, double(at) / rate};
        }
    }
    return worst;
}

// The left side from the tone's first sound to its last, within the longest
// stretch the program played without a break [wholeFrom, wholeTo): no silence
// of 1 ms or more; from a second into the tone (and past the stretch's
// start), the pitch and the spectrum; the right side silent all along. A busy host can break the sound
// now and then (the underruns' count bounds how often); a gap's own splatter
// is no fault of the tone.
bool CheckTone(const std::vector<int16_t>& stream, int rate, double toneHz, size_t wholeFrom, size_t wholeTo,
               double wander) {
    size_t frames = stream.size() / 2, first = frames, last = 0;
    bool rightSilent = true;
    for (size_t i = 0; i < frames; ++i) {
        if (stream[2 * i] != 0) {
            if (first == frames) first = i;
            last = i;
        }
        rightSilent = rightSilent && stream[2 * i + 1] == 0;
    }
    if (first >= last) return Fail("the stream holds no tone");
    size_t from = std::max(first, wholeFrom), to = std::min(last + 1, wholeTo);
    if (from >= to) return Fail("the stretch played without a break holds no tone");
    size_t longestSilence = 0, silence = 0;
    for (size_t i = from + 1; i < to; ++i) {
        silence = stream[2 * i] == 0 ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
    }
    size_t settled = std::max(first + size_t(SETTLE_SECONDS * rate), from + size_t(AFTER_BREAK_SECONDS * rate));
    if (settled + size_t(MEASURED_SECONDS * rate) > to)
        return Fail("the tone played without a break is too short to measure");
    double cycles = CyclesPerFrame(RisingCrossings(stream, settled, to));
    double pitch = cycles * rate;
    Spur spur = WorstSpur(stream, settled, to, rate, wander);
    std::printf("tone: %.3f s, played whole from %.3f s to %.3f s, longest silence there %zu frames, right side %s\n",
                double(last - first) / rate, double(from - first) / rate, double(to - first) / rate, longestSilence,
                rightSilent ? "silent" : "not silent");
    std::printf("pitch %.2f Hz (expected %.2f Hz: %+.3f %%)\n", pitch, toneHz, 100 * (pitch / toneHz - 1));
    std::printf("strongest part that is not a harmonic: %.1f dB at %.0f Hz, %.2f s into the tone\n", spur.Db, spur.Hz,
                spur.AtSecond - double(first) / rate);
    bool good = true;
    if (longestSilence >= size_t(rate) / 1000) good = Fail("the tone falls silent: the stream is not continuous");
    if (!Within(pitch, toneHz, PITCH_TOLERANCE + wander)) good = Fail("the tone is out of tune");
    if (spur.Db > -50) good = Fail("a part that is not a harmonic is less than 50 dB below the tone");
    if (!rightSilent) good = Fail("the right side is not silent");
    return good;
}

// The picture turns over at each second of the cartridge's clock: the changes
// CLOCK_SECONDS apart should be as many seconds apart in real time.
bool CheckClock(const Watch& watch, double givenUp) {
    const std::vector<double>& changes = watch.PictureChanges;
    std::printf("the picture changed %zu times\n", changes.size());
    if (changes.size() < size_t(CLOCK_SECONDS) + 1) return Fail("the cartridge's clock did not count its seconds");
    double took = changes[CLOCK_SECONDS] - changes[0];
    std::printf("%d s of the cartridge's clock took %.3f s of real time\n", CLOCK_SECONDS, took);
    if (took < CLOCK_SECONDS - 0.2 || took > CLOCK_SECONDS + 0.2 + givenUp)
        return Fail("the cartridge's clock does not keep real time");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A last argument --model=NAME runs the program in that machine model.
    const char* model = nullptr;
    if (argc > 1 && std::strncmp(argv[argc - 1], "--model=", 8) == 0) model = argv[--argc] + 8;
    bool tone = argc == 8 && std::strcmp(argv[6], "tone") == 0;
    bool clock = argc == 7 && std::strcmp(argv[6], "clock") == 0;
    if (argc != 6 && !tone && !clock) {
        std::fprintf(stderr, "usage: %s ZOLVO ROM CAPTION SECONDS RATE [tone X | clock] [--model=NAME]\n", argv[0]);
        return 2;
    }
    const char* program = argv[1];
    const char* rom = argv[2];
    if (!std::strrchr(rom, '.')) return Fail("the ROM has no extension") ? 0 : 1;
    std::string caption = argv[3];
    double seconds = std::atof(argv[4]);
    int rate = std::atoi(argv[5]);
    double toneHz = tone ? 131072.0 / (2048 - std::atoi(argv[7])) : 0;

    // In memory where there is such a folder: a disk busy with other work can
    // hold up the device's writes for a tenth of a second and more.
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zolvo-sound-XXXXXX" : "/tmp/zolvo-sound-XXXXXX";
    std::vector<char> folderName(pattern.begin(), pattern.end());
    folderName.push_back('\0');
    char* folder = folderName.data();
    if (!mkdtemp(folder)) return Fail("no temporary folder") ? 0 : 1;
    std::string stream = std::string(folder) + "/stream.raw", log = std::string(folder) + "/stderr.txt";
    std::string romCopy = std::string(folder) + "/cartridge" + std::strrchr(rom, '.');
    {
        std::ifstream from(rom, std::ios::binary);
        std::ofstream to(romCopy, std::ios::binary);
        to << from.rdbuf();
    }
    // The program's settings, in a folder of this run's own: the sound rate.
    std::string settings = std::string(folder) + "/config";
    mkdir(settings.c_str(), 0755);
    mkdir((settings + "/Zolvo").c_str(), 0755);
    std::ofstream(settings + "/Zolvo/zolvo.ini") << "[sound]\nrate=" << rate << "\n";
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("no X display") ? 0 : 1;

    pid_t child = StartProgram(program, romCopy.c_str(), model, stream, log, settings);
    Window window = WaitForWindow(display, caption);
    if (!window) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return Fail("no window with the caption") ? 0 : 1;
    }
    auto started = Clock::now();
    Watch watch = WatchRun(display, window, stream, seconds, clock);
    SendEscape(display, window);
    double ran = SecondsSince(started);
    bool good = ExitedWithZero(child) || Fail("Escape did not end the program with 0");
    XCloseDisplay(display);

    Report report;
    if (!ReadReport(log, &report)) return Fail("no sound or pace report on stderr") ? 0 : 1;
    std::ifstream in(stream, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    double streamSeconds = double(samples.size() / 2) / rate;
    double deviceRate = DeviceRate(watch);
    std::printf("ran %.3f s; fed sound for %.3f s; produced %.3f s of sound; device open %.3f s; stream %.3f s; from the ring %.3f s; "
                "underruns %llu (%llu with the feed late); late feeds %llu; longest whole stretch %.3f s; dropped %.3f s; the device took "
                "%.2f frames a second\n",
                ran, report.SecondsFed, double(report.Produced) / rate, report.SecondsOpen, streamSeconds,
                double(report.FromRing) / rate, report.Underruns, report.UnderrunsFeedLate, report.LateFeeds,
                double(report.WholeTo - report.WholeFrom) / rate,
                double(report.Dropped) / rate, deviceRate);
    std::printf("pace: %.2f frames presented a second; machine time %.3f s in %.3f s of real time, %.3f s of it given "
                "up behind (%+.3f %% of the rest)\n",
                report.Presented / report.PacedSeconds, report.MachineSeconds, report.PacedSeconds,
                report.GivenUpSeconds,
                100 * (report.MachineSeconds / (report.PacedSeconds - report.GivenUpSeconds) - 1));

    if (report.Rate != rate) good = Fail("not the rate of the settings file");
    if (report.Underruns - report.UnderrunsFeedLate > MAX_UNDERRUNS)
        good = Fail("the device ran out of sound more than once while the game fed it on time");
    if (std::fabs(report.SecondsFed - ran) > 0.5) good = Fail("the game did not run with sound all along");
    // Real time the pace gave up (a host that held the machine up) has no sound.
    double pacedFor = report.SecondsFed - report.GivenUpSeconds;
    if (!Within(double(report.Produced) / rate, pacedFor, 0.02))
        good = Fail("the game's sound is not as long as the time it ran");
    if (!Within(streamSeconds, double(report.Played) / rate, 0.02)) good = Fail("the stream is not what was played");
    if (!Within(streamSeconds, report.SecondsOpen, 0.02)) good = Fail("the stream is not as long as the real time");
    // The pace catches up from as far as RESYNC_FRAMES behind, so a run can
    // end that far behind; a frame not shown is paced as a whole one.
    double pacedRest = report.PacedSeconds - report.GivenUpSeconds;
    double mayLag = double(RESYNC_FRAMES + report.NotPresented) * CONSOLE_FRAME_SECONDS;
    if (report.MachineSeconds > pacedRest * 1.01 || report.MachineSeconds < pacedRest * 0.99 - mayLag)
        good = Fail("the machine does not keep real time");
    if (!Within(deviceRate, rate, 0.001)) good = Fail("the device does not keep real time");
    // The host held the program up: a feed came late, or the pace gave up.
    bool heldUp = report.LateFeeds != 0 || report.GivenUpSeconds != 0;
    // The stream file can hold a buffer or so more than the program played
    // (the device's silence before it was started), at one end or the other:
    // narrowed by that much at its start, the stretch lies within the one
    // played whole either way.
    size_t extra = samples.size() / 2 > report.Played ? samples.size() / 2 - report.Played : 0;
    if (tone)
        good = CheckTone(samples, rate, toneHz, size_t(report.WholeFrom) + extra, size_t(report.WholeTo),
                         heldUp ? RATE_CONTROL_REACH : 0) &&
               good;
    if (clock) good = CheckClock(watch, report.GivenUpSeconds) && good;

    std::string removeAll = std::string("rm -rf ") + folder;
    if (std::system(removeAll.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
    std::printf(good ? "PASS\n" : "FAIL\n");
    return good ? 0 : 1;
}
