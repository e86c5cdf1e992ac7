#include "app/drop_worker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/errors.h"
#include "toolkit/bindings.h"

namespace stegdrop {

DropWorker::DropWorker(HWND window, UINT message, DropWork work)
    : mWindow(window), mMessage(message), mWork(std::move(work)), mThread([this] { run(); }) {}

DropWorker::~DropWorker() {
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        mDrops.clear();
    }
    mWake.notify_all();
    mThread.join();
}

void DropWorker::add(std::vector<std::string> paths) {
    ++mUnfinished;
    {
        std::lock_guard lock(mMutex);
        mDrops.push_back(std::move(paths));
    }
    mWake.notify_all();
}

std::optional<DropNews> DropWorker::nextNews() {
    std::lock_guard lock(mMutex);
    if (mNews.empty()) {
        mPosted = false;
        return std::nullopt;
    }
    DropNews news = std::move(mNews.front());
    mNews.pop_front();
    if (news.kind == DropNews::Kind::finished) --mUnfinished;
    return news;
}

void DropWorker::resultLine(const std::string& line) { tell({DropNews::Kind::resultLine, line, nullptr}); }

void DropWorker::run() {
    for (;;) {
        std::vector<std::string> paths;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [this] { return mStopping || !mDrops.empty(); });
            if (mStopping) return;
            paths = std::move(mDrops.front());
            mDrops.pop_front();
        }
        mToldTask.clear();
        mToldPercent = -1;
        mToldWaiting = 0;
        try {
            mWork(paths, [this](const std::string& task, double done) { progress(task, done); });
        } catch (const Cancelled&) {
            return;  // stopping: nobody waits for this drop any more
        } catch (...) {
            tell({DropNews::Kind::error, {}, std::current_exception()});
        }
        tell({DropNews::Kind::finished, {}, nullptr});
    }
}

// Called after every row: cheap unless there is something new to tell, at
// most every kProgressInterval (a new task is told at once).
void DropWorker::progress(const std::string& task, double done) {
    if (mStopping.load(std::memory_order_relaxed)) throw Cancelled();
    const int percent = std::clamp(static_cast<int>(std::floor(done * 100.0)), 0, 100);
    const auto now = std::chrono::steady_clock::now();
    const bool newTask = task != mToldTask;
    if (!newTask && now - mToldAt < kProgressInterval) return;
    std::size_t waiting = 0;
    {
        std::lock_guard lock(mMutex);
        waiting = mDrops.size();
    }
    mToldAt = now;
    if (!newTask && percent == mToldPercent && waiting == mToldWaiting) return;
    mToldTask = task;
    mToldPercent = percent;
    mToldWaiting = waiting;
    std::string line = " " + task + " - " + std::to_string(percent) + "%";
    if (waiting > 0) line += ", " + std::to_string(waiting) + " more waiting";
    tell({DropNews::Kind::progress, std::move(line), nullptr});
}

void DropWorker::tell(DropNews news) {
    bool post = false;
    {
        std::lock_guard lock(mMutex);
        // Progress not yet taken is old news once newer progress comes.
        if (news.kind == DropNews::Kind::progress && !mNews.empty() && mNews.back().kind == DropNews::Kind::progress)
            mNews.back() = std::move(news);
        else
            mNews.push_back(std::move(news));
        post = !mPosted;
        mPosted = true;
    }
    // PostMessageW is the one call another thread may make (a window that
    // is gone takes nothing, which is as well).
    if (post) toolkit::api::PostMessageW(mWindow, mMessage, 0, 0);
}

}  // namespace stegdrop
