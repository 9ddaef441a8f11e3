// End-to-end run of the real program under a virtual X server (xvfb-run):
//   zolvo_end_to_end <zolvo> <app_picture.gb>
// 1. starts `zolvo ROM`, waits for the caption "Mirt - APPPICTURE";
// 2. reads the window's picture from the X server: the cartridge shows red on
//    the left half and blue on the right half of a 320 x 288 client area;
// 3. sends Escape and expects exit code 0;
// 4. starts it again and closes it the window manager's way (WM_DELETE_WINDOW),
//    again expecting exit code 0;
// 5. starts it again, chooses Resolution -> 3x3 from the keyboard (Alt+R, 3),
//    sees the picture at 480 x 432 and ends with Escape;
// 6. starts it once more: the picture comes back at 480 x 432; Ctrl+5 makes
//    the window cover the screen with the picture at 5x, centred on black;
//    Escape still ends it with 0;
// 7. in between, one run chooses Resolution -> Colour Correction from the
//    keyboard (Alt+R, C): the red and blue become the colour handheld's screen
//    colours; chosen again, the raw colours come back;
// 8. another pauses the game (P), so that no frame comes any more, and sees
//    each change at once on the frame shown: Colour Correction on, 2x2,
//    Colour Correction off, 3x3, Ctrl+5 and Ctrl+5 again.
// The program keeps its settings in a temporary folder of this run's own.
// Prints what it checks; exit code 0 when everything held.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr const char* EXPECTED_CAPTION = "Mirt - APPPICTURE";
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

Display* WaitDisplay = nullptr;

// A program that ends on a key press may have destroyed its window before the
// key's release reaches the server: that release then fails with BadWindow,
// which is no fault of the program. Every other X error still ends the run.
int IgnoreGoneWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
    std::exit(1);
}

bool Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

pid_t StartProgram(const char* program, const char* rom) {
    pid_t child = fork();
    if (child == 0) {
        execl(program, program, rom, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The window's caption, from _NET_WM_NAME (UTF-8) or WM_NAME.
std::string WindowName(Display* display, Window window) {
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return name;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

Window FindWindowNamed(Display* display, Window root, const char* caption) {
    Window rootReturn, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (WindowName(display, children[i]) == caption)
            found = children[i];
        else
            found = FindWindowNamed(display, children[i], caption);
    }
    if (children) XFree(children);
    return found;
}

Window WaitForWindow(Display* display, const char* caption) {
    auto deadline = Clock::now() + WAIT_LIMIT;
    while (Clock::now() < deadline) {
        if (Window window = FindWindowNamed(display, DefaultRootWindow(display), caption)) return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

struct Rgb {
    int Red, Green, Blue;
};

int Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long width = mask >> shift;
    return int(((pixel >> shift) & width) * 255 / width);
}

Rgb PixelAt(XImage* image, int x, int y) {
    unsigned long pixel = XGetPixel(image, x, y);
    return {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask)};
}

bool IsRed(Rgb c) { return c.Red > 200 && c.Green < 40 && c.Blue < 40; }
bool IsBlue(Rgb c) { return c.Blue > 200 && c.Red < 40 && c.Green < 40; }
bool IsBlack(Rgb c) { return c.Red < 16 && c.Green < 16 && c.Blue < 16; }

// The cartridge's red (0x001F) and blue (0x7C00) through the screen model
// (R = 26r + 4g + 2b, G = 24g + 8b, B = 6r + 4g + 22b, clamped to 960, >> 2).
constexpr Rgb CORRECTED_RED{201, 0, 46};
constexpr Rgb CORRECTED_BLUE{15, 62, 170};

// Within what a 5-5-5 screen keeps of an 8-bit channel.
bool IsNear(Rgb c, Rgb want) {
    return std::abs(c.Red - want.Red) <= 12 && std::abs(c.Green - want.Green) <= 12 && std::abs(c.Blue - want.Blue) <= 12;
}
bool IsCorrectedRed(Rgb c) { return IsNear(c, CORRECTED_RED); }
bool IsCorrectedBlue(Rgb c) { return IsNear(c, CORRECTED_BLUE); }

// The picture fills the bottom 144k rows of the window (the menu bar is above
// it): the left half red, the right half blue, sampled across the whole area;
// with `corrected`, the two as the colour correction shows them.
bool ShowsCartridgePicture(Display* display, Window window, int scale, bool report, bool corrected = false) {
    int width = 160 * scale, height = 144 * scale;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    if (report) std::printf("window %dx%d\n", attributes.width, attributes.height);
    if (attributes.width != width || attributes.height < height) {
        if (report) std::fprintf(stderr, "expected a client area of %dx%d\n", width, height);
        return report ? Fail("the client area has the wrong size") : false;
    }
    int top = attributes.height - height;
    XImage* image = XGetImage(display, window, 0, top, width, height, AllPlanes, ZPixmap);
    if (!image) return Fail("no image of the window");
    bool good = true;
    int step = 10 * scale;
    for (int y = 2 * scale; y < height && good; y += step)
        for (int x = 2 * scale; x < width && good; x += step) {
            Rgb c = PixelAt(image, x, y);
            bool expected = corrected ? (x < width / 2 ? IsCorrectedRed(c) : IsCorrectedBlue(c))
                                      : (x < width / 2 ? IsRed(c) : IsBlue(c));
            if (!expected) {
                good = false;
                if (!report) continue;
                std::fprintf(stderr, "pixel (%d, %d) of the picture is %d,%d,%d\n", x, y, c.Red, c.Green, c.Blue);
                Fail("the window does not show the cartridge's picture");
            }
        }
    XDestroyImage(image);
    return good;
}

// The first frames show the cartridge still drawing its map; give it a moment.
bool WaitForPicture(Display* display, Window window, int scale, bool corrected = false) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        if (attributes.map_state == IsViewable && ShowsCartridgePicture(display, window, scale, false, corrected))
            return ShowsCartridgePicture(display, window, scale, true, corrected);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ShowsCartridgePicture(display, window, scale, true, corrected);
}

void SendKey(Display* display, Window window, KeySym symbol, unsigned int modifiers = 0) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XKeyEvent key{};
    key.state = modifiers;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, symbol);
    key.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(display);
}

void SendDeleteWindow(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for the child's end; true if it exited with code 0 in time.
bool ExitedWithZero(pid_t child) {
    auto deadline = Clock::now() + WAIT_LIMIT;
    int status = 0;
    while (Clock::now() < deadline) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status)) std::printf("exit code %d\n", WEXITSTATUS(status));
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return Fail("the program did not end");
}

// How a run ends, and what it does first.
enum Run { ESCAPE, WINDOW_MANAGER, CHOOSE_3X, COLOUR_CORRECTION, FULLSCREEN, PAUSED };

Window StartAndFindWindow(const char* program, const char* rom, pid_t* child) {
    *child = StartProgram(program, rom);
    Window window = WaitForWindow(WaitDisplay, EXPECTED_CAPTION);
    if (!window) {
        kill(*child, SIGKILL);
        waitpid(*child, nullptr, 0);
        Fail("no window captioned \"Mirt - APPPICTURE\"");
        return 0;
    }
    std::printf("caption \"%s\" seen\n", EXPECTED_CAPTION);
    return window;
}

// Resolution -> 3x3 the way a keyboard user picks it: Alt+R opens the popup,
// 3 is the item's mnemonic.
bool ChooseThreeTimes(Display* display, Window window) {
    SendKey(display, window, XK_r, Mod1Mask);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SendKey(display, window, XK_3);
    std::printf("chose Resolution 3x3\n");
    return WaitForPicture(display, window, 3);
}

// Resolution -> Colour Correction from the keyboard (C is its mnemonic), on
// and then off again.
bool ToggleColourCorrection(Display* display, Window window, int scale) {
    bool good = true;
    for (bool corrected : {true, false}) {
        SendKey(display, window, XK_r, Mod1Mask);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SendKey(display, window, XK_c);
        std::printf("chose Resolution Colour Correction\n");
        if (!WaitForPicture(display, window, scale, corrected))
            good = Fail(corrected ? "Colour Correction did not correct the colours" : "the raw colours did not come back");
    }
    return good;
}

// Ctrl+5: the window covers the screen; the picture, at the largest whole
// multiple that fits, sits centred on black.
bool CoversTheScreen(Display* display, Window window) {
    SendKey(display, window, XK_5, ControlMask);
    int screenWidth = DisplayWidth(display, DefaultScreen(display));
    int screenHeight = DisplayHeight(display, DefaultScreen(display));
    auto deadline = Clock::now() + std::chrono::seconds(10);
    XWindowAttributes attributes{};
    int x = -1, y = -1;
    while (Clock::now() < deadline) {
        XGetWindowAttributes(display, window, &attributes);
        Window child;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        if (attributes.width == screenWidth && attributes.height == screenHeight && x == 0 && y == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("fullscreen window %dx%d at %d,%d\n", attributes.width, attributes.height, x, y);
    if (attributes.width != screenWidth || attributes.height != screenHeight || x != 0 || y != 0)
        return Fail("Ctrl+5 did not make the window cover the screen");
    int scale = std::min(screenWidth / 160, screenHeight / 144);
    int left = (screenWidth - 160 * scale) / 2, top = (screenHeight - 144 * scale) / 2;
    int middle = top + 72 * scale;
    struct Sample {
        int X;
        bool (*Expected)(Rgb);
        const char* What;
    } samples[] = {
        {left + 40 * scale, IsRed, "red"},
        {left + 120 * scale, IsBlue, "blue"},
        {left / 2, IsBlack, "black"},
        {screenWidth - left / 2, IsBlack, "black"},
    };
    bool good = false;
    while (Clock::now() < deadline && !good) {
        good = true;
        XImage* image = XGetImage(display, window, 0, 0, screenWidth, screenHeight, AllPlanes, ZPixmap);
        if (!image) return Fail("no image of the window");
        for (const Sample& sample : samples)
            if (!sample.Expected(PixelAt(image, std::min(sample.X, screenWidth - 1), middle))) good = false;
        if (top > 0 && !IsBlack(PixelAt(image, screenWidth / 2, top / 2))) good = false;
        XDestroyImage(image);
        if (!good) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!good) return Fail("the fullscreen picture is not centred on black");
    std::printf("picture at %dx, centred on black\n", scale);
    return true;
}

// P pauses the game; then Colour Correction on, Resolution -> 2x2 (Alt+R,
// 2), Colour Correction off, 3x3, Ctrl+5 and back, each seen on the paused
// frame. The window is left as it was found: 3x3, not fullscreen.
bool ChangesWhilePaused(Display* display, Window window) {
    SendKey(display, window, XK_p);
    std::printf("paused\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the frame under way ends
    auto colourCorrection = [&](bool corrected) {
        SendKey(display, window, XK_r, Mod1Mask);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SendKey(display, window, XK_c);
        std::printf("chose Resolution Colour Correction while paused\n");
        return WaitForPicture(display, window, corrected ? 3 : 2, corrected) ||
               Fail(corrected ? "the paused frame did not show corrected colours" : "the paused frame kept the corrected colours");
    };
    bool good = colourCorrection(true);
    SendKey(display, window, XK_r, Mod1Mask);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SendKey(display, window, XK_2);
    std::printf("chose Resolution 2x2 while paused\n");
    good = (WaitForPicture(display, window, 2, true) || Fail("the paused frame is not shown at 2x2")) && good;
    good = colourCorrection(false) && good;
    good = ChooseThreeTimes(display, window) && good;
    good = CoversTheScreen(display, window) && good;
    SendKey(display, window, XK_5, ControlMask);
    std::printf("left fullscreen while paused\n");
    return (WaitForPicture(display, window, 3) || Fail("the paused frame is not shown after fullscreen")) && good;
}

bool RunOnce(Display* display, const char* program, const char* rom, Run run) {
    pid_t child;
    Window window = StartAndFindWindow(program, rom, &child);
    if (!window) return false;
    bool good = WaitForPicture(display, window, run == FULLSCREEN || run == COLOUR_CORRECTION || run == PAUSED ? 3 : 2);
    if (run == CHOOSE_3X) good = ChooseThreeTimes(display, window) && good;
    if (run == COLOUR_CORRECTION) good = ToggleColourCorrection(display, window, 3) && good;
    if (run == FULLSCREEN) good = CoversTheScreen(display, window) && good;
    if (run == PAUSED) good = ChangesWhilePaused(display, window) && good;
    if (run == WINDOW_MANAGER)
        SendDeleteWindow(display, window);
    else
        SendKey(display, window, XK_Escape);
    if (!ExitedWithZero(child)) good = Fail(run == WINDOW_MANAGER ? "closing did not end with 0" : "Escape did not end with 0");
    return good;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ZOLVO ROM\n", argv[0]);
        return 2;
    }
    // The program keeps its settings in a folder of this run's own, not the user's.
    char settingsFolder[] = "/tmp/zolvo-end-to-end-XXXXXX";
    if (!mkdtemp(settingsFolder)) return Fail("no temporary folder") ? 0 : 1;
    setenv("XDG_CONFIG_HOME", settingsFolder, 1);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("no X display") ? 0 : 1;
    WaitDisplay = display;
    XSetErrorHandler(IgnoreGoneWindow);
    bool good = RunOnce(display, argv[1], argv[2], ESCAPE);
    good = RunOnce(display, argv[1], argv[2], WINDOW_MANAGER) && good;
    good = RunOnce(display, argv[1], argv[2], CHOOSE_3X) && good;
    good = RunOnce(display, argv[1], argv[2], COLOUR_CORRECTION) && good;
    good = RunOnce(display, argv[1], argv[2], PAUSED) && good;
    good = RunOnce(display, argv[1], argv[2], FULLSCREEN) && good;
    XCloseDisplay(display);
    std::error_code ignored;
    std::filesystem::remove_all(settingsFolder, ignored);
    std::printf(good ? "PASS\n" : "FAIL\n");
    return good ? 0 : 1;
}
