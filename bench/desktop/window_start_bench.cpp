// The program's window under a private Xvfb: from starting the process to
// the first painted frame on the screen (the text area shows white), and
// the resident memory of the window once it is idle. The layer's sample
// program, the same kind of window without the toolkit and the engine,
// stands beside it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A private X server for the whole run.
class Xvfb {
public:
    // Starts Xvfb with -displayfd, so the server writes its display number into the pipe once it
    // is ready; the constructor waits up to ten seconds for that number, then opens the display by
    // it.
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                              "1024x768x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        if (posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            throw std::runtime_error("cannot start Xvfb");
        // The parent keeps only the read end.
        close(fds[1]);
        // Zero-filled and read into at most 15 bytes, so atoi always sees a terminated string and
        // stops at any newline after the digits.
        char number[16] = {};
        pollfd wait{fds[0], POLLIN, 0};
        if (poll(&wait, 1, 10000) <= 0 || read(fds[0], number, sizeof number - 1) <= 0)
            throw std::runtime_error("Xvfb did not start");
        close(fds[0]);
        char name[24];
        std::snprintf(name, sizeof name, ":%d", std::atoi(number));
        mName = name;
        mDisplay = XOpenDisplay(mName.c_str());
        if (!mDisplay) throw std::runtime_error("cannot open " + mName);
    }
    // The client connection is closed before the server is sent SIGTERM and reaped.
    ~Xvfb() {
        XCloseDisplay(mDisplay);
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    Display* display() const { return mDisplay; }
    const std::string& name() const { return mName; }

private:
    pid_t mPid = 0;
    std::string mName;
    Display* mDisplay = nullptr;
};

// One server for all benchmarks in the process, started on first use and stopped at exit.
Xvfb& server() {
    static Xvfb instance;
    return instance;
}

// The viewable top-level window of the given WM_CLASS class, or 0.
Window findWindow(Display* display, const std::string& wantedClass) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        XWindowAttributes attributes;
        // Unmapped or unviewable windows are skipped, so a window counts only once it is on the
        // screen.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_class && wantedClass == hint.res_class) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

bool isWhiteAt(Display* display, Window window, int x, int y) {
    // A 1×1 ZPixmap image of the single pixel; the mask keeps the low 24 bits, so only the colour
    // decides, not any bits above them.
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const bool white = (XGetPixel(image, 0, 0) & 0xFFFFFF) == 0xFFFFFF;
    XDestroyImage(image);
    return white;
}

// Parses a line such as "VmRSS:   8192 kB": stol skips the spaces and stops at the unit; gives 0
// when no such line is read.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Windows can vanish between XQueryTree and the calls on them; this handler keeps such errors from
// ending the benchmark.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

void startToFirstPaint(benchmark::State& state, const char* program, int x, int y) {
    Xvfb& x11 = server();
    XSetErrorHandler(ignoreErrors);
    const std::string display = "DISPLAY=" + x11.name();
    // The path must contain a slash: the expected WM_CLASS class is the part after the last one.
    const char* wantedClass = std::strrchr(program, '/') + 1;
    double rssMiB = 0;
    for (auto _ : state) {
        const char* argv[] = {program, nullptr};
        // The child gets only DISPLAY and PATH, so nothing from this process's environment affects
        // its start.
        const char* env[] = {display.c_str(), "PATH=/usr/bin:/bin", nullptr};
        pid_t pid = 0;
        const auto start = Clock::now();
        if (posix_spawn(&pid, program, nullptr, nullptr, const_cast<char**>(argv), const_cast<char**>(env)) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        Window window = 0;
        bool painted = false;
        // Busy-polls until the window exists and the pixel at (x, y) is white, or ten seconds
        // pass.
        while (!painted && Clock::now() - start < std::chrono::seconds(10)) {
            if (!window) window = findWindow(x11.display(), wantedClass);
            painted = window && isWhiteAt(x11.display(), window, x, y);
        }
        const auto end = Clock::now();
        if (!painted) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            state.SkipWithError("the window never showed its text area");
            break;
        }
        // Manual time: each iteration counts from the spawn to the first white pixel.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Idle: nothing happens for half a second.
        usleep(500 * 1000);
        // Summed over iterations; kAvgIterations divides the sum by the iteration count.
        rssMiB += residentKiB(pid) / 1024.0;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    state.counters["idle_rss_MiB"] = benchmark::Counter(rssMiB, benchmark::Counter::kAvgIterations);
}

// Registers at static initialisation, before BENCHMARK_MAIN runs; the last two arguments are the
// pixel checked in each window.
const int registered = [] {
    benchmark::RegisterBenchmark("StartToFirstPaint/program", startToFirstPaint, STEGDROP_PROGRAM, 197, 20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("StartToFirstPaint/sample", startToFirstPaint, STEGDROP_SAMPLE, 100, 150)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
