// End-to-end run of the real program under a virtual X server (xvfb-run):
//   zolvo_end_to_end <zolvo> <app_picture.gb>
// 1. starts `zolvo ROM`, waits for the caption "Mirt - APPPICTURE";
// 2. reads the window's picture from the X server: the cartridge shows red on
//    the left half and blue on the right half of a 320 x 288 client area;
// 3. sends Escape and expects exit code 0;
// 4. starts it again and closes it the window manager's way (WM_DELETE_WINDOW),
//    again expecting exit code 0.
// Prints what it checks; exit code 0 when everything held.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* EXPECTED_CAPTION = "Mirt - APPPICTURE";
constexpr auto WAIT_LIMIT = std::chrono::seconds(20);

using Clock = std::chrono::steady_clock;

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

// The picture fills the bottom 288 rows of the window (the menu bar is above
// it): columns 0-159 red, 160-319 blue, sampled across the whole area.
bool ShowsCartridgePicture(Display* display, Window window, bool report) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    if (report) std::printf("window %dx%d\n", attributes.width, attributes.height);
    if (attributes.width != 320 || attributes.height < 288)
        return report ? Fail("the client area is not 320 wide and 288 high") : false;
    int top = attributes.height - 288;
    XImage* image = XGetImage(display, window, 0, top, 320, 288, AllPlanes, ZPixmap);
    if (!image) return Fail("no image of the window");
    bool good = true;
    for (int y = 4; y < 288 && good; y += 20)
        for (int x = 4; x < 320 && good; x += 20) {
            Rgb c = PixelAt(image, x, y);
            bool expected = x < 160 ? IsRed(c) : IsBlue(c);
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
bool WaitForPicture(Display* display, Window window) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        if (attributes.map_state == IsViewable && ShowsCartridgePicture(display, window, false))
            return ShowsCartridgePicture(display, window, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ShowsCartridgePicture(display, window, true);
}

void SendKey(Display* display, Window window, KeySym symbol) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XKeyEvent key{};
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

bool RunOnce(Display* display, const char* program, const char* rom, bool byWindowManager) {
    pid_t child = StartProgram(program, rom);
    Window window = WaitForWindow(display, EXPECTED_CAPTION);
    if (!window) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return Fail("no window captioned \"Mirt - APPPICTURE\"");
    }
    std::printf("caption \"%s\" seen\n", EXPECTED_CAPTION);
    bool good = WaitForPicture(display, window);
    if (byWindowManager)
        SendDeleteWindow(display, window);
    else
        SendKey(display, window, XK_Escape);
    if (!ExitedWithZero(child)) good = Fail(byWindowManager ? "closing did not end with 0" : "Escape did not end with 0");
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
    bool good = RunOnce(display, argv[1], argv[2], false);
    good = RunOnce(display, argv[1], argv[2], true) && good;
    XCloseDisplay(display);
    std::printf(good ? "PASS\n" : "FAIL\n");
    return good ? 0 : 1;
}
