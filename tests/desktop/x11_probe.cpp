// A small X client for the desktop tests: finds a window by its title,
// drags files onto a point of the screen as a file manager does (an XDND
// version 5 source that owns the XdndSelection and offers text/uri-list),
// and reads pixels or a screenshot of a window.
//
//   x11_probe where TITLE            prints the client area: x y width height
//   x11_probe drag X Y FILE...       drags the files to root point X,Y
//   x11_probe drag-uris X Y URI...   drags a text/uri-list of these URIs, as given
//   x11_probe drag-mute X Y MOVES    a drag source that never answers for its data:
//                                    MOVES positions, then leaves; prints how many
//                                    times the data was asked for
//   x11_probe pixel TITLE X Y        prints the colour at a client point, #rrggbb
//   x11_probe shot TITLE OUT.png     writes a screenshot of the window
//   x11_probe ink TITLE X Y W H      counts the dark pixels (text) of a client rectangle
//   x11_probe set-dpi DPI            sets Xft.dpi for programs started afterwards
//   x11_probe resize TITLE W H       resizes the window, as a window manager does
//   x11_probe close TITLE            presses the window's close button (WM_DELETE_WINDOW)
//   x11_probe destroy TITLE          destroys the window from this client (XDestroyWindow)
//   x11_probe click TITLE X Y        moves the pointer to a client point and clicks there
//   x11_probe move TITLE X Y         moves the pointer to a client point
//   x11_probe maximize TITLE         asks the window manager to maximise the window
//   x11_probe answers TITLE X Y UNTIL [FILE...]
//                                    until the file UNTIL exists (two minutes at most),
//                                    measures how soon the window answers: XDND positions
//                                    over client point X,Y of a drag (of the FILEs, dropped
//                                    at the end; none: left) and the repainting of an area
//                                    of it that another window covered
//   x11_probe pointer TITLE X Y [OUT.png]
//                                    moves the pointer to a client point and prints the
//                                    cursor shown there (size and a hash of its pixels);
//                                    with OUT.png, a screenshot with the cursor drawn in
//   x11_probe keys TITLE KEY...      presses keys in the window: a letter, "Down", "Next"...,
//                                    with "ctrl+" before it for Ctrl held ("ctrl+c")
//   x11_probe wheel TITLE X Y N      turns the wheel N notches at a client point (down when
//                                    N > 0, up when N < 0)
//   x11_probe selection NAME TARGET  prints the selection NAME (CLIPBOARD, PRIMARY) as TARGET
//                                    (UTF8_STRING, STRING: the bytes; TARGETS: one name a line)
//
// TITLE may also be "class:" and the window's WM_CLASS class. `where`,
// `pixel`, `ink` and `shot` wait up to ten seconds for the window. `drag`
// prints "status accept=N" for the answer to its position and, after a drop,
// "finished accepted=N"; it exits 0 when the drop was accepted, 2 when the
// target refused it, 1 on a failure.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Display* display = nullptr;

Atom atom(const char* name) { return XInternAtom(display, name, False); }

// A window's title, or "class:" and its WM_CLASS class, to find it by either.
std::string windowClass(Window window) {
    XClassHint hint{};
    std::string name;
    if (XGetClassHint(display, window, &hint)) {
        if (hint.res_class) name = std::string("class:") + hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return name;
}

std::string windowTitle(Window window) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type, &format,
                           &count, &after, &data) == Success &&
        data)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) title = name;
        if (name) XFree(name);
    }
    return title;
}

Window findByTitle(Window under, const std::string& title) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            (windowTitle(children[i]) == title || windowClass(children[i]) == title))
            found = children[i];
        else
            found = findByTitle(children[i], title);
    }
    if (children) XFree(children);
    return found;
}

Window waitForWindow(const std::string& title) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (Window w = findByTitle(DefaultRootWindow(display), title)) return w;
        poll(nullptr, 0, 50);
    }
    std::fprintf(stderr, "no window titled \"%s\"\n", title.c_str());
    std::exit(1);
}

struct Geometry {
    int x, y, width, height;
};

Geometry geometryOf(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Geometry{x, y, attributes.width, attributes.height};
}

XImage* imageOf(Window window) {
    const Geometry g = geometryOf(window);
    return XGetImage(display, window, 0, 0, static_cast<unsigned>(g.width), static_cast<unsigned>(g.height), AllPlanes,
                     ZPixmap);
}

unsigned long rgbAt(XImage* image, int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return (pixel >> shift) & 0xFF;
    };
    return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
}

// ---- Drag source ---------------------------------------------------------------------------

std::string uriOf(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The innermost window under the root point that declares XdndAware.
Window dropTargetAt(int x, int y, long& version) {
    Window root = DefaultRootWindow(display), current = root, child = 0;
    int cx = x, cy = y;
    while (XTranslateCoordinates(display, root, current, x, y, &cx, &cy, &child) && child) {
        current = child;
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, current, atom("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &count,
                               &after, &data) == Success &&
            data && count == 1) {
            version = static_cast<long>(*reinterpret_cast<Atom*>(data));
            XFree(data);
            return current;
        }
        if (data) XFree(data);
    }
    return 0;
}

void sendMessage(Window target, Window source, Atom type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Serves requests for the selection until a client message of `wanted`
// arrives, or the time runs out.
bool waitForMessage(Atom wanted, const std::string& uris, XClientMessageEvent& out, int seconds) {
    const Atom uriList = atom("text/uri-list"), targets = atom("TARGETS");
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest) {
                XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = request.property;
                if (request.target == uriList) {
                    XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                } else if (request.target == targets) {
                    Atom offered[] = {targets, uriList};
                    XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(offered), 2);
                } else {
                    reply.xselection.property = 0;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            } else if (event.type == ClientMessage && event.xclient.message_type == wanted) {
                out = event.xclient;
                return true;
            }
        }
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, 50);
    }
    return false;
}

// Drops where the drag is and waits for the target's XdndFinished: the exit
// status of drag.
int dropAndWait(Window target, Window source, const std::string& uris) {
    sendMessage(target, source, atom("XdndDrop"), 0, CurrentTime, 0, 0);
    XClientMessageEvent finished;
    if (!waitForMessage(atom("XdndFinished"), uris, finished, 60)) {
        std::printf("no finish\n");
        return 1;
    }
    const bool done = finished.data.l[1] & 1;
    std::printf("finished accepted=%d\n", done ? 1 : 0);
    return done ? 0 : 2;
}

// The start of a drag, as a file manager makes it: a source window that
// owns XdndSelection, the XDND-aware window under (x, y) on the root, and an
// enter offering text/uri-list. No target ("no drop target" printed) when
// nothing there takes drops.
struct DragStart {
    Window source = 0;
    Window target = 0;
};

DragStart enterDrag(int x, int y) {
    DragStart drag;
    drag.source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atom("XdndSelection"), drag.source, CurrentTime);
    long version = 0;
    drag.target = dropTargetAt(x, y, version);
    if (!drag.target) {
        std::printf("no drop target\n");
        return drag;
    }
    sendMessage(drag.target, drag.source, atom("XdndEnter"), std::min(version, 5L) << 24,
                static_cast<long>(atom("text/uri-list")), 0, 0);
    return drag;
}

int drag(int x, int y, const std::string& uris) {
    const auto [source, target] = enterDrag(x, y);
    if (!target) return 2;
    sendMessage(target, source, atom("XdndPosition"), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                static_cast<long>(atom("XdndActionCopy")));
    XClientMessageEvent status;
    if (!waitForMessage(atom("XdndStatus"), uris, status, 10)) {
        std::printf("no status\n");
        return 1;
    }
    const bool accepted = (status.data.l[1] & 1) && static_cast<Atom>(status.data.l[4]) == atom("XdndActionCopy");
    std::printf("status accept=%d\n", accepted ? 1 : 0);
    std::fflush(stdout);
    if (!accepted) {
        sendMessage(target, source, atom("XdndLeave"), 0, 0, 0, 0);
        return 2;
    }
    return dropAndWait(target, source, uris);
}

// ---- Answers -------------------------------------------------------------------------------

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// "NAME n=N median=MS max=MS" of the samples.
void printSamples(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) {
        std::printf("%s n=0\n", name);
        return;
    }
    std::printf("%s n=%zu median=%.1f max=%.1f\n", name, samples.size(), samples[samples.size() / 2], samples.back());
}

// The colour a covering window leaves behind until the window under it
// repaints: no window of the program paints it.
constexpr unsigned long kCover = 0xFF00FF;

// What the screen shows at a root point, whichever window it belongs to.
unsigned long screenPixel(int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long rgb = rgbAt(image, 0, 0);
    XDestroyImage(image);
    return rgb;
}

// Covers a square of the window at client point x,y with a window of our
// own, uncovers it, and times how soon the window has painted it again;
// negative when it did not within ten seconds.
double timeRepaint(Window window, int x, int y) {
    const Geometry g = geometryOf(window);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kCover;
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), g.x + x - 20, g.y + y - 20, 40, 40, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    // Mapped and painted by the server.
    const auto shown = Clock::now() + std::chrono::seconds(10);
    while (screenPixel(g.x + x, g.y + y) != kCover && Clock::now() < shown) poll(nullptr, 0, 1);
    XDestroyWindow(display, cover);
    XSync(display, False);
    const auto start = Clock::now();
    while (screenPixel(g.x + x, g.y + y) == kCover) {
        if (millisecondsSince(start) > 10000) return -1;
        poll(nullptr, 0, 1);
    }
    return millisecondsSince(start);
}

bool exists(const std::string& path) {
    struct stat entry;
    return stat(path.c_str(), &entry) == 0;
}

int answers(const std::string& title, int x, int y, const std::string& until, const std::string& uris) {
    const Window window = waitForWindow(title);
    const Geometry g = geometryOf(window);
    const int rootX = g.x + x, rootY = g.y + y;
    const auto [source, target] = enterDrag(rootX, rootY);
    if (!target) return 2;
    std::vector<double> positions, repaints;
    bool accepted = true;
    const auto end = Clock::now() + std::chrono::minutes(2);
    for (int round = 0; !exists(until) && Clock::now() < end; ++round) {
        const auto start = Clock::now();
        sendMessage(target, source, atom("XdndPosition"), 0, (static_cast<long>(rootX + round % 5) << 16) | rootY,
                    CurrentTime, static_cast<long>(atom("XdndActionCopy")));
        XClientMessageEvent status;
        // A window that works on its own thread answers only once done: up
        // to two minutes (a benchmark measures such a window too).
        if (!waitForMessage(atom("XdndStatus"), uris, status, 120)) {
            std::printf("no status\n");
            return 1;
        }
        positions.push_back(millisecondsSince(start));
        accepted = accepted && (status.data.l[1] & 1);
        // Covered below the point the drag is over, in the text area too.
        const double repaint = timeRepaint(window, x, y + 40);
        if (repaint < 0) {
            std::printf("no repaint\n");
            return 1;
        }
        repaints.push_back(repaint);
        poll(nullptr, 0, 50);
    }
    printSamples("position", positions);
    printSamples("repaint", repaints);
    std::fflush(stdout);
    if (uris.empty() || !accepted) {
        sendMessage(target, source, atom("XdndLeave"), 0, 0, 0, 0);
        return uris.empty() ? 0 : 2;
    }
    return dropAndWait(target, source, uris);
}

// A drag source that owns the selection but never answers a request for
// it: an enter, `moves` positions 50 ms apart without waiting for an answer,
// then a leave. Counts the requests for its data until a second after.
int muteDrag(int x, int y, int moves) {
    const auto [source, target] = enterDrag(x, y);
    if (!target) return 2;
    int requests = 0;
    auto countRequests = [&](int milliseconds) {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < until) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest) ++requests;  // and no answer
            }
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 10);
        }
    };
    for (int i = 0; i < moves; ++i) {
        sendMessage(target, source, atom("XdndPosition"), 0, (static_cast<long>(x + i) << 16) | y, CurrentTime,
                    static_cast<long>(atom("XdndActionCopy")));
        countRequests(50);
    }
    sendMessage(target, source, atom("XdndLeave"), 0, 0, 0, 0);
    countRequests(1000);
    std::printf("requests=%d\n", requests);
    return 0;
}

// Key presses as the server sends them to the window with the keyboard
// focus: "ctrl+c" is Control_L down, c down and up with ControlMask, Control_L up.
void pressKeys(Window window, int count, char** keys) {
    auto send = [&](int type, KeySym keysym, unsigned int state) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display, keysym);
        event.xkey.same_screen = True;
        event.xkey.time = CurrentTime;
        XSendEvent(display, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    };
    for (int i = 0; i < count; ++i) {
        std::string key = keys[i];
        const bool control = key.rfind("ctrl+", 0) == 0;
        if (control) key = key.substr(5);
        const KeySym keysym = XStringToKeysym(key.c_str());
        const unsigned int state = control ? ControlMask : 0;
        if (control) send(KeyPress, XK_Control_L, 0);
        send(KeyPress, keysym, state);
        send(KeyRelease, keysym, state);
        if (control) send(KeyRelease, XK_Control_L, ControlMask);
    }
    XSync(display, False);
}

void turnWheel(Window window, int x, int y, int notches) {
    const Geometry g = geometryOf(window);
    for (int i = 0; i < std::abs(notches); ++i)
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent button{};
            button.xbutton.type = type;
            button.xbutton.window = window;
            button.xbutton.root = DefaultRootWindow(display);
            button.xbutton.x = x;
            button.xbutton.y = y;
            button.xbutton.x_root = g.x + x;
            button.xbutton.y_root = g.y + y;
            button.xbutton.button = notches > 0 ? Button5 : Button4;
            button.xbutton.same_screen = True;
            XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &button);
        }
    XSync(display, False);
}

// Asks the selection's owner for it as `target` and prints the answer;
// 2 when the owner refuses, 1 when nobody answers within five seconds.
int printSelection(const char* name, const char* targetName) {
    const Window requestor = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = atom(name), target = atom(targetName), property = atom("STEGDROP_PROBE_SELECTION");
    XConvertSelection(display, selection, target, property, requestor, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &event)) {
            if (event.xselection.property == None) return 2;
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data && type == XA_ATOM && format == 32) {
                for (unsigned long i = 0; i < count; ++i) {
                    char* atomName = XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]);
                    std::printf("%s\n", atomName);
                    XFree(atomName);
                }
            } else if (data) {
                std::fwrite(data, 1, count, stdout);
            }
            if (data) XFree(data);
            return 0;
        }
        pollfd wait{ConnectionNumber(display), POLLIN, 0};
        poll(&wait, 1, 50);
    }
    return 1;
}

bool writePng(XImage* image, const char* path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image->width);
    png.height = static_cast<png_uint_32>(image->height);
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rows(static_cast<std::size_t>(image->width) * image->height * 3);
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long rgb = rgbAt(image, x, y);
            unsigned char* p = &rows[(static_cast<std::size_t>(y) * image->width + x) * 3];
            p[0] = static_cast<unsigned char>(rgb >> 16);
            p[1] = static_cast<unsigned char>(rgb >> 8);
            p[2] = static_cast<unsigned char>(rgb);
        }
    return png_image_write_to_file(&png, path, 0, rows.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "where" && argc == 3) {
        const Geometry g = geometryOf(waitForWindow(argv[2]));
        std::printf("%d %d %d %d\n", g.x, g.y, g.width, g.height);
        return 0;
    }
    if ((command == "drag" || command == "drag-uris") && argc >= 5) {
        std::string uris;
        for (int i = 4; i < argc; ++i) uris += (command == "drag" ? uriOf(argv[i]) : std::string(argv[i])) + "\r\n";
        return drag(std::atoi(argv[2]), std::atoi(argv[3]), uris);
    }
    if (command == "answers" && argc >= 6) {
        std::string uris;
        for (int i = 6; i < argc; ++i) uris += uriOf(argv[i]) + "\r\n";
        return answers(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], uris);
    }
    if (command == "pointer" && (argc == 5 || argc == 6)) {
        const Window window = waitForWindow(argv[2]);
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        int fixesEvent = 0, fixesError = 0;
        if (!XFixesQueryExtension(display, &fixesEvent, &fixesError)) return 1;
        XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
        XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
        XSync(display, False);
        // The program sets its cursor when it hears of the move: the cursor
        // has settled once it has not changed for 100 ms (1 s at most).
        const auto settle = Clock::now() + std::chrono::seconds(1);
        auto quietSince = Clock::now();
        while (Clock::now() < settle && Clock::now() - quietSince < std::chrono::milliseconds(100)) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == fixesEvent + XFixesCursorNotify) quietSince = Clock::now();
            }
            pollfd wait{ConnectionNumber(display), POLLIN, 0};
            poll(&wait, 1, 10);
        }
        XFixesCursorImage* cursor = XFixesGetCursorImage(display);
        if (!cursor) return 1;
        unsigned long hash = 5381;
        for (int i = 0; i < cursor->width * cursor->height; ++i) hash = hash * 33 + cursor->pixels[i];
        std::printf("cursor %dx%d %lx\n", cursor->width, cursor->height, hash);
        int written = 0;
        if (argc == 6) {
            XImage* image = imageOf(window);
            // The cursor's ARGB pixels over the picture, its hot spot at x,y.
            for (int cy = 0; cy < cursor->height; ++cy)
                for (int cx = 0; cx < cursor->width; ++cx) {
                    const unsigned long argb = cursor->pixels[cy * cursor->width + cx];
                    const int px = x - cursor->xhot + cx, py = y - cursor->yhot + cy;
                    if ((argb >> 24) < 128 || px < 0 || py < 0 || px >= image->width || py >= image->height) continue;
                    XPutPixel(image, px, py, argb & 0xFFFFFF);
                }
            written = writePng(image, argv[5]) ? 0 : 1;
            XDestroyImage(image);
        }
        XFree(cursor);
        return written;
    }
    if (command == "drag-mute" && argc == 5)
        return muteDrag(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "pixel" && argc == 5) {
        XImage* image = imageOf(waitForWindow(argv[2]));
        std::printf("#%06lx\n", rgbAt(image, std::atoi(argv[3]), std::atoi(argv[4])));
        XDestroyImage(image);
        return 0;
    }
    if (command == "resize" && argc == 5) {
        XResizeWindow(display, waitForWindow(argv[2]), static_cast<unsigned>(std::atoi(argv[3])),
                      static_cast<unsigned>(std::atoi(argv[4])));
        XSync(display, False);
        return 0;
    }
    if ((command == "click" || command == "move") && argc == 5) {
        // Events as the server sends them for a pointer that moves in and
        // clicks, sent to the window itself.
        const Window window = waitForWindow(argv[2]);
        const Geometry g = geometryOf(window);
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        XEvent event{};
        event.xmotion.type = MotionNotify;
        event.xmotion.window = window;
        event.xmotion.root = DefaultRootWindow(display);
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.x_root = g.x + x;
        event.xmotion.y_root = g.y + y;
        event.xmotion.same_screen = True;
        XSendEvent(display, window, False, PointerMotionMask, &event);
        for (int type : {ButtonPress, ButtonRelease}) {
            if (command == "move") break;
            XEvent button{};
            button.xbutton.type = type;
            button.xbutton.window = window;
            button.xbutton.root = DefaultRootWindow(display);
            button.xbutton.x = x;
            button.xbutton.y = y;
            button.xbutton.x_root = g.x + x;
            button.xbutton.y_root = g.y + y;
            button.xbutton.button = Button1;
            button.xbutton.same_screen = True;
            XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &button);
        }
        XSync(display, False);
        return 0;
    }
    if (command == "maximize" && argc == 3) {
        // As a pager or a keyboard shortcut asks it (EWMH _NET_WM_STATE).
        const Window window = waitForWindow(argv[2]);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT"));
        event.xclient.data.l[2] = static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ"));
        event.xclient.data.l[3] = 1;  // from an application
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(display, False);
        return 0;
    }
    if (command == "close" && argc == 3) {
        const Window window = waitForWindow(argv[2]);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XSync(display, False);
        return 0;
    }
    if (command == "destroy" && argc == 3) {
        XDestroyWindow(display, waitForWindow(argv[2]));
        XSync(display, False);
        return 0;
    }
    if (command == "set-dpi" && argc == 3) {
        const std::string resources = std::string("Xft.dpi:\t") + argv[2] + "\n";
        XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(display, False);
        return 0;
    }
    if (command == "ink" && argc == 7) {
        XImage* image = imageOf(waitForWindow(argv[2]));
        const int left = std::atoi(argv[3]), top = std::atoi(argv[4]);
        const int right = std::min(image->width, left + std::atoi(argv[5]));
        const int bottom = std::min(image->height, top + std::atoi(argv[6]));
        int dark = 0;
        for (int y = std::max(0, top); y < bottom; ++y)
            for (int x = std::max(0, left); x < right; ++x) {
                const unsigned long rgb = rgbAt(image, x, y);
                if (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 128) ++dark;
            }
        std::printf("%d\n", dark);
        XDestroyImage(image);
        return 0;
    }
    if (command == "keys" && argc >= 4) {
        pressKeys(waitForWindow(argv[2]), argc - 3, argv + 3);
        return 0;
    }
    if (command == "wheel" && argc == 6) {
        turnWheel(waitForWindow(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
        return 0;
    }
    if (command == "selection" && argc == 4) return printSelection(argv[2], argv[3]);
    if (command == "shot" && argc == 4) {
        XImage* image = imageOf(waitForWindow(argv[2]));
        const bool written = writePng(image, argv[3]);
        XDestroyImage(image);
        return written ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: x11_probe where TITLE | drag X Y FILE... | drag-mute X Y MOVES | pixel TITLE X Y | ink TITLE "
                 "X Y W H | shot TITLE OUT.png | set-dpi DPI | resize TITLE W H | close TITLE | destroy TITLE"
                 " | click TITLE X Y | move TITLE X Y | maximize TITLE | answers TITLE X Y UNTIL [FILE...]"
                 " | pointer TITLE X Y [OUT.png] | keys TITLE KEY... | wheel TITLE X Y N | selection NAME TARGET\n");
    return 1;
}
