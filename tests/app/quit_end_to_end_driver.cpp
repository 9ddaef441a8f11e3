// The real program ended from outside, as a desktop session ends programs:
//   zolvo_quit_end_to_end <zolvo> <battery_keys.gb> INT|TERM|HUP
//       (under xvfb-run) the signal is sent to the program;
//   zolvo_quit_end_to_end <zolvo> <battery_keys.gb> display
//       (starts an X server of its own) the server is killed under the program.
//   zolvo_quit_end_to_end <zolvo> <battery_keys.gb> TERM-at-message
//       (under xvfb-run) SIGTERM while the start-up's message box (a cartridge
//       that is missing) is open: the program must still end, with 0.
// Each other run starts the cartridge (it counts presses of A in its battery RAM),
// chooses Resolution 3x3 from the keyboard, presses A, and at once ends the
// program the chosen way. Then the settings file must hold the 3x3 Resolution
// and the battery save the press: nothing of the run is lost. A signal must
// end the program with exit code 0; a lost display with an exit (not a signal
// such as an abort) and a note on stderr.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* CAPTION = "Mirt - BATKEYS";
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

bool Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

// The program may destroy its window while a sent key is on its way.
int IgnoreGoneWindow(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow) return 0;
    std::fprintf(stderr, "X error %d (request %d)\n", error->error_code, error->request_code);
    std::exit(1);
}

std::string WindowName(Display* display, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) && name) {
        text = name;
        XFree(name);
    }
    return text;
}

int CountWindowsNamed(Display* display, Window root, const char* caption) {
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    int found = 0;
    for (unsigned int i = 0; i < count; ++i)
        found += (WindowName(display, children[i]) == caption) + CountWindowsNamed(display, children[i], caption);
    if (children) XFree(children);
    return found;
}

Window FindWindowNamed(Display* display, Window root, const char* caption) {
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = WindowName(display, children[i]) == caption ? children[i] : FindWindowNamed(display, children[i], caption);
    if (children) XFree(children);
    return found;
}

template <typename Test>
bool WaitUntil(Test test) {
    auto deadline = Clock::now() + WAIT_LIMIT;
    while (Clock::now() < deadline) {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void SendKey(Display* display, Window window, KeySym symbol, int type, unsigned int modifiers = 0) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XKeyEvent key{};
    key.type = type;
    key.state = modifiers;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display);
}

void TapKey(Display* display, Window window, KeySym symbol, unsigned int modifiers = 0) {
    SendKey(display, window, symbol, KeyPress, modifiers);
    SendKey(display, window, symbol, KeyRelease, modifiers);
}

int WindowWidth(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return attributes.width;
}

// Starts the program with its stderr in `errFile`.
pid_t StartProgram(const char* program, const std::string& rom, const std::string& errFile) {
    pid_t child = fork();
    if (child == 0) {
        int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        execl(program, program, rom.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Starts an X server of this run's own on the first display without a lock
// file and connects to it; the server's process, or -1.
pid_t StartXServer(Display** connection) {
    for (int number = 40; number < 100; ++number) {
        std::string display = ":" + std::to_string(number);
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
        pid_t server = fork();
        if (server == 0) {
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, 2);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("DISPLAY", display.c_str(), 1);
        // Until it takes connections, or has ended (another run took the display).
        bool ended = false;
        WaitUntil([&] {
            ended = waitpid(server, nullptr, WNOHANG) == server;
            return ended || (*connection = XOpenDisplay(nullptr)) != nullptr;
        });
        if (*connection) return server;
        if (!ended) {
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
    }
    return -1;
}

// Waits for the program's end; the wait status, or -1 if it did not end.
int WaitForEnd(pid_t child) {
    int status = 0;
    bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    if (ended) return status;
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool SettingsHoldThreeTimes(const fs::path& settingsFolder) {
    std::string text = ReadFile(settingsFolder / "Zolvo" / "zolvo.ini");
    std::printf("settings file:\n%s", text.c_str());
    // [window] scale=3
    std::size_t group = text.find("[window]");
    std::size_t scale = text.find("\nscale=", group);
    return group != std::string::npos && scale != std::string::npos && text.compare(scale, 9, "\nscale=3\n") == 0;
}

struct QuitWay {
    const char* Name;
    int Signal;  // 0: the display goes away
};

constexpr QuitWay WAYS[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}, {"display", 0}};

bool Run(const char* program, const fs::path& cartridge, const QuitWay& way) {
    fs::path folder = fs::temp_directory_path() / ("zolvo-quit-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    fs::path rom = folder / "keys.gb";
    fs::copy_file(cartridge, rom);

    Display* display = nullptr;
    pid_t server = way.Signal ? 0 : StartXServer(&display);
    if (server < 0) return Fail("no X server of this run's own");
    if (!display) display = XOpenDisplay(nullptr);
    if (!display) return Fail("no X display");
    XSetErrorHandler(IgnoreGoneWindow);

    fs::path errFile = folder / "stderr.txt";
    pid_t child = StartProgram(program, rom, errFile);
    Window window = 0;
    bool good = WaitUntil([&] { return (window = FindWindowNamed(display, DefaultRootWindow(display), CAPTION)) != 0; });
    if (!good) Fail("no window captioned with the cartridge's title");
    if (good) {
        TapKey(display, window, XK_r, Mod1Mask);  // Resolution -> 3x3, as a keyboard user picks it
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        TapKey(display, window, XK_3);
        good = WaitUntil([&] { return WindowWidth(display, window) == 480; }) || Fail("Resolution 3x3 did not take");
    }
    if (good) {
        // A held long enough for the cartridge to see it, and the end well
        // inside the second within which a running game's save is written.
        SendKey(display, window, XK_x, KeyPress);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        SendKey(display, window, XK_x, KeyRelease);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    if (way.Signal)
        kill(child, way.Signal);
    else if (server > 0)
        kill(server, SIGKILL);

    int status = WaitForEnd(child);
    std::string err = ReadFile(errFile);
    std::printf("stderr of the program:\n%s", err.c_str());
    if (status < 0) {
        good = Fail("the program did not end");
    } else if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "ended by signal %d\n", WTERMSIG(status));
        good = Fail("the program did not end by itself");
    } else {
        std::printf("exit code %d\n", WEXITSTATUS(status));
        if (way.Signal && WEXITSTATUS(status) != 0) good = Fail("a signal did not end the program with 0");
        if (!way.Signal && err.find("display connection") == std::string::npos)
            good = Fail("no note on stderr about the lost display");
        if (err.find("terminate called") != std::string::npos) good = Fail("the program aborted");
    }

    if (server > 0) {
        // Killed, it could not take its lock file and socket away itself.
        waitpid(server, nullptr, 0);
        std::string number = std::getenv("DISPLAY") + 1;
        fs::remove("/tmp/.X" + number + "-lock");
        fs::remove("/tmp/.X11-unix/X" + number);
    }

    if (!SettingsHoldThreeTimes(folder / "config")) good = Fail("the settings file does not hold Resolution 3x3");
    std::string save = ReadFile(folder / "keys.sav");
    std::printf("battery save: %zu bytes, press count %d\n", save.size(), save.empty() ? -1 : int(uint8_t(save[0])));
    if (save.size() != 8192 || save[0] != 1) good = Fail("the battery save does not hold the press of A");
    fs::remove_all(folder);
    return good;
}

// The main window and the message box over it both say "Zolvo".
bool RunWithMessageOpen(const char* program) {
    fs::path folder = fs::temp_directory_path() / ("zolvo-quit-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "config");
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("no X display");
    XSetErrorHandler(IgnoreGoneWindow);
    pid_t child = StartProgram(program, (folder / "missing.gb").string(), (folder / "stderr.txt").string());
    bool good = WaitUntil([&] { return CountWindowsNamed(display, DefaultRootWindow(display), "Zolvo") >= 2; }) ||
                Fail("no message box over the window");
    XCloseDisplay(display);
    kill(child, SIGTERM);
    int status = WaitForEnd(child);
    std::printf("stderr of the program:\n%s", ReadFile(folder / "stderr.txt").c_str());
    if (status < 0) good = Fail("the program did not end");
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) good = Fail("the program did not end with 0");
    fs::remove_all(folder);
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ZOLVO ROM INT|TERM|HUP|display|TERM-at-message\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[3], "TERM-at-message") == 0) {
        bool good = RunWithMessageOpen(argv[1]);
        std::printf(good ? "PASS\n" : "FAIL\n");
        return good ? 0 : 1;
    }
    for (const QuitWay& way : WAYS)
        if (std::strcmp(argv[3], way.Name) == 0) {
            bool good = Run(argv[1], argv[2], way);
            std::printf(good ? "PASS\n" : "FAIL\n");
            return good ? 0 : 1;
        }
    std::fprintf(stderr, "unknown way to end: %s\n", argv[3]);
    return 2;
}
