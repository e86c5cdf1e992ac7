#pragma once
// The work of the window's drops, done away from the window's thread. One
// worker thread takes the drops in the order they came and does each to its
// end, while the window's thread only hands them over and goes back to its
// messages, so the window keeps painting and answering drags and the close
// button. What the work produces (its result lines, how far it has come, an
// error that escaped it) waits here as news, and the worker posts the window
// a message when there is some; the window's thread takes the news and
// shows it. The worker touches no window: it only posts.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dispatch/dropped_files.h"
#include "platform/win32.h"

namespace stegdrop {

// What a drop does: the dispatcher's work under the program's key (or a
// test's own), telling `progress` how far it has come.
using DropWork = std::function<void(const std::vector<std::string>& paths, const DropProgress& progress)>;

struct DropNews {
    enum class Kind {
        progress,    // `line`: what the drop under way is doing and how far it is
        resultLine,  // `line`: a result line, as report() made it
        error,       // `error`: what escaped the drop's work
        finished,    // a drop is done, one way or another
    };
    Kind kind;
    std::string line;
    std::exception_ptr error;
};

class DropWorker {
public:
    // Progress news comes at most this often: a few times a second.
    static constexpr std::chrono::milliseconds kProgressInterval{200};

    // Starts the worker thread, which posts `message` to `window` whenever
    // news comes and none is waiting to be taken.
    DropWorker(HWND window, UINT message, DropWork work);
    // Stops the drop under way at its next row (it ends without a result
    // line, its output given up), forgets the drops waiting, and ends the
    // thread before it returns.
    ~DropWorker();
    DropWorker(const DropWorker&) = delete;
    DropWorker& operator=(const DropWorker&) = delete;

    // On the window's thread: a drop to work on after those before it.
    void add(std::vector<std::string> paths);
    // On the window's thread: the oldest news not yet taken (a run of
    // progress news comes as the latest alone), or none. The worker posts
    // again only once all of it was taken.
    std::optional<DropNews> nextNews();
    // On the window's thread: drops handed over whose finished news has not
    // been taken yet.
    int unfinished() const { return mUnfinished; }

    // On the worker's thread (the result-line sink): a line for the status
    // bar.
    void resultLine(const std::string& line);

private:
    void run();
    void progress(const std::string& task, double done);
    // Adds news and posts the window when it was not yet told of any.
    void tell(DropNews news);

    const HWND mWindow;
    const UINT mMessage;
    const DropWork mWork;
    int mUnfinished = 0;  // the window's thread's own

    std::mutex mMutex;
    std::condition_variable mWake;
    std::deque<std::vector<std::string>> mDrops;
    std::deque<DropNews> mNews;
    bool mPosted = false;  // the window was told of the news waiting
    std::atomic<bool> mStopping{false};

    // The worker's own: the progress last told.
    std::string mToldTask;
    int mToldPercent = -1;
    std::size_t mToldWaiting = 0;
    std::chrono::steady_clock::time_point mToldAt{};

    std::thread mThread;  // last: started once everything above is ready
};

}  // namespace stegdrop
