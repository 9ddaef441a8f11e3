// The real program's sound under a virtual X server, through SDL's disk
// driver, which writes the device's stream to a file as the device takes it:
//   zolvo_sound_end_to_end <zolvo> <ROM> <caption> <seconds> [tone]
// 1. starts `zolvo` on a copy of ROM (its battery save stays in a temporary
//    folder) with SDL_AUDIODRIVER=disk and ZOLVO_SOUND_REPORT set,
//    waits for the caption, lets it play <seconds> of real time, sends Escape
//    and expects exit code 0;
// 2. reads the program's sound report from its stderr: no underrun; the game
//    made sound for the whole run, as long as the real time it ran (first to
//    last frame fed) within 2 %; the stream is what the program played;
// 3. with `tone` (the app_tone cartridge: a 439.84 Hz square on the left
//    only): from the tone's start to its end the left side never falls silent
//    for 1 ms or more and keeps its pitch within 3 %; the right stays silent.
//    (Not closer: the machine's frames of this loop are a little longer than
//    70224 cycles and each takes one paced frame, so the game runs, and
//    sounds, about 1.6 % fast; the rate control adds up to 0.5 %.)
// SDL's disk driver sleeps a buffer's length after each write, so it takes
// sound a little slower than real time (more so on a busy machine); how long
// the device was open against the stream's length is printed, not checked.
// Prints what it checks; exit code 0 when everything held.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int RATE = 22050;
constexpr double TONE_HZ = 131072.0 / (2048 - 1750);
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

bool Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

pid_t StartProgram(const char* program, const char* rom, const std::string& stream, const std::string& log) {
    pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", stream.c_str(), 1);
        setenv("ZOLVO_SOUND_REPORT", "1", 1);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 2);
        execl(program, program, rom, static_cast<char*>(nullptr));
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

struct Report {
    int Rate = 0;
    double SecondsOpen = 0, SecondsFed = 0;
    unsigned long long Played = 0, FromRing = 0, Produced = 0, Underruns = 0, Dropped = 0;
};

bool ReadReport(const std::string& log, Report* report) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        std::printf("zolvo said: %s\n", line.c_str());
        if (std::sscanf(line.c_str(),
                        "zolvo: sound report: rate %d Hz, open %lf s, fed %lf s, played %llu frames, from the ring %llu, "
                        "produced %llu, underruns %llu, dropped %llu",
                        &report->Rate, &report->SecondsOpen, &report->SecondsFed, &report->Played, &report->FromRing, &report->Produced,
                        &report->Underruns, &report->Dropped) == 8)
            return true;
    }
    return false;
}

bool Within(double value, double expected, double tolerance) {
    return std::fabs(value - expected) <= tolerance * expected;
}

// The left side from the tone's first sound to its last: no silence of 1 ms
// or more, rising zero crossings at the tone's pitch; the right side silent.
bool CheckTone(const std::vector<int16_t>& stream) {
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
    // The pitch from the median time between rising zero crossings (placed
    // between samples by interpolation), so that the few periods a dropped
    // stretch cuts short change nothing.
    size_t longestSilence = 0, silence = 0;
    std::vector<double> periods;
    double lastCrossing = -1;
    for (size_t i = first + 1; i <= last; ++i) {
        silence = stream[2 * i] == 0 ? silence + 1 : 0;
        longestSilence = std::max(longestSilence, silence);
        int before = stream[2 * i - 2], after = stream[2 * i];
        if (before < 0 && after >= 0) {
            double crossing = double(i - 1) + double(-before) / double(after - before);
            if (lastCrossing >= 0) periods.push_back(crossing - lastCrossing);
            lastCrossing = crossing;
        }
    }
    std::sort(periods.begin(), periods.end());
    double pitch = periods.empty() ? 0 : RATE / periods[periods.size() / 2];
    std::printf("tone: %.3f s, pitch %.2f Hz, longest silence %zu frames, right side %s\n", double(last - first) / RATE,
                pitch, longestSilence, rightSilent ? "silent" : "not silent");
    bool good = true;
    if (longestSilence >= RATE / 1000) good = Fail("the tone falls silent: the stream is not continuous");
    if (!Within(pitch, TONE_HZ, 0.03)) good = Fail("the tone's pitch is off");
    if (!rightSilent) good = Fail("the right side is not silent");
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s ZOLVO ROM CAPTION SECONDS [tone]\n", argv[0]);
        return 2;
    }
    const char* program = argv[1];
    const char* rom = argv[2];
    if (!std::strrchr(rom, '.')) return Fail("the ROM has no extension") ? 0 : 1;
    std::string caption = argv[3];
    double seconds = std::atof(argv[4]);
    bool tone = argc == 6 && std::strcmp(argv[5], "tone") == 0;

    char folder[] = "/tmp/zolvo-sound-XXXXXX";
    if (!mkdtemp(folder)) return Fail("no temporary folder") ? 0 : 1;
    std::string stream = std::string(folder) + "/stream.raw", log = std::string(folder) + "/stderr.txt";
    std::string romCopy = std::string(folder) + "/cartridge" + std::strrchr(rom, '.');
    {
        std::ifstream from(rom, std::ios::binary);
        std::ofstream to(romCopy, std::ios::binary);
        to << from.rdbuf();
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("no X display") ? 0 : 1;

    pid_t child = StartProgram(program, romCopy.c_str(), stream, log);
    Window window = WaitForWindow(display, caption);
    if (!window) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return Fail("no window with the caption") ? 0 : 1;
    }
    auto started = Clock::now();
    std::this_thread::sleep_until(started + std::chrono::duration<double>(seconds));
    SendEscape(display, window);
    double ran = std::chrono::duration<double>(Clock::now() - started).count();
    bool good = ExitedWithZero(child) || Fail("Escape did not end the program with 0");
    XCloseDisplay(display);

    Report report;
    if (!ReadReport(log, &report)) return Fail("no sound report on stderr") ? 0 : 1;
    std::ifstream in(stream, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    double streamSeconds = double(samples.size() / 2) / RATE;
    std::printf("ran %.3f s; fed sound for %.3f s; produced %.3f s of sound; device open %.3f s; stream %.3f s; from the ring %.3f s; "
                "underruns %llu; dropped %.3f s\n",
                ran, report.SecondsFed, double(report.Produced) / RATE, report.SecondsOpen, streamSeconds, double(report.FromRing) / RATE,
                report.Underruns, double(report.Dropped) / RATE);

    if (report.Rate != RATE) good = Fail("not the default rate");
    if (report.Underruns != 0) good = Fail("the device ran out of sound");
    if (std::fabs(report.SecondsFed - ran) > 0.5) good = Fail("the game did not run with sound all along");
    if (!Within(double(report.Produced) / RATE, report.SecondsFed, 0.02))
        good = Fail("the game's sound is not as long as the time it ran");
    if (!Within(streamSeconds, double(report.Played) / RATE, 0.02)) good = Fail("the stream is not what was played");
    if (tone) good = CheckTone(samples) && good;

    std::string removeAll = std::string("rm -rf ") + folder;
    if (std::system(removeAll.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder);
    std::printf(good ? "PASS\n" : "FAIL\n");
    return good ? 0 : 1;
}
