#include "image/parallel_deflate.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include <zlib.h>

#include "runtime/errors.h"

namespace stegdrop {
namespace {

constexpr std::size_t kWindowBytes = 32 * 1024;  // deflate's history

// A raw deflate stream (no zlib header or checksum: those are written once
// for the whole stream), kept for every block a thread compresses.
class Deflater {
public:
    explicit Deflater(const DeflateSettings& settings) : mTuning(settings.tuning) {
        if (deflateInit2(&mZ, settings.level, Z_DEFLATED, -15, 8, settings.strategy) != Z_OK)
            throw Error("ZlibError", "zlib: cannot start deflate");
    }
    ~Deflater() { deflateEnd(&mZ); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses one block into `out` (replacing its contents), ended by a
    // sync flush, or by the end of the stream when `last`.
    void compress(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& before, bool last,
                  std::vector<std::uint8_t>& out) {
        if (deflateReset(&mZ) != Z_OK) throw Error("ZlibError", "zlib: cannot reset deflate");
        // A reset restores the level's limits, so the tuning follows it.
        if (mTuning &&
            deflateTune(&mZ, mTuning->goodLength, mTuning->maxLazy, mTuning->niceLength, mTuning->maxChain) != Z_OK)
            throw Error("ZlibError", "zlib: cannot tune deflate");
        if (!before.empty()) {
            std::size_t size = std::min(before.size(), kWindowBytes);
            if (deflateSetDictionary(&mZ, before.data() + before.size() - size, uInt(size)) != Z_OK)
                throw Error("ZlibError", "zlib: cannot set the dictionary");
        }
        if (data.size() > 0xFFFFFFFFu) throw Error("ZlibError", "zlib: block too large");
        out.resize(deflateBound(&mZ, uLong(data.size())) + 64);
        mZ.next_in = const_cast<Bytef*>(data.data());
        mZ.avail_in = uInt(data.size());
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        std::size_t produced = 0;
        for (;;) {
            if (out.size() - produced < 1024) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
            mZ.next_out = out.data() + produced;
            mZ.avail_out = uInt(std::min<std::size_t>(out.size() - produced, 0xFFFFFFFFu));
            int result = deflate(&mZ, flush);
            produced = std::size_t(mZ.next_out - out.data());
            if (result == Z_STREAM_ERROR) throw Error("ZlibError", "zlib: deflate failed");
            if (last ? result == Z_STREAM_END : mZ.avail_in == 0 && mZ.avail_out > 0) break;
        }
        out.resize(produced);
    }

private:
    z_stream mZ{};
    std::optional<DeflateTuning> mTuning;
};

// The zlib header: deflate with a 32 KiB window, and the level class of
// the settings, so readers see what kind of compression was used.
void writeHeader(const DeflateSettings& settings, const StreamSink& sink) {
    const int levelClass = settings.level <= 1 ? 0 : settings.level <= 5 ? 1 : settings.level == 6 ? 2 : 3;
    std::uint8_t header[2] = {0x78, std::uint8_t(levelClass << 6)};
    header[1] = std::uint8_t(header[1] + 31 - (header[0] * 256 + header[1]) % 31);
    sink(header, 2);
}

void writeChecksum(std::uint32_t adler, const StreamSink& sink) {
    std::uint8_t bytes[4] = {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16), std::uint8_t(adler >> 8),
                             std::uint8_t(adler)};
    sink(bytes, 4);
}

// One compressed block waiting for its turn to be written.
struct Finished {
    bool ready = false;
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 1;
    std::size_t length = 0;  // uncompressed
};

// What the writer (the calling thread) and the workers share.
struct Shared {
    std::mutex mutex;
    std::condition_variable workerWake;  // a slot in the window came free, or stop
    std::condition_variable writerWake;  // a block finished, or stop
    std::size_t next = 0;                // the next block a worker takes
    std::size_t written = 0;             // blocks already handed to the sink
    bool stop = false;
    std::exception_ptr failure;
    std::vector<Finished> blocks;

    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(error);
        stop = true;
        workerWake.notify_all();
        writerWake.notify_all();
    }
};

void work(Shared& shared, std::size_t window, const BlockSource& source, const DeflateSettings& settings) {
    try {
        Deflater deflater(settings);
        std::vector<std::uint8_t> data, before, out;
        const std::size_t count = shared.blocks.size();
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(shared.mutex);
                shared.workerWake.wait(
                    lock, [&] { return shared.stop || shared.next >= count || shared.next < shared.written + window; });
                if (shared.stop || shared.next >= count) return;
                index = shared.next++;
            }
            data.clear();
            before.clear();
            source(index, data, before);
            deflater.compress(data, before, index + 1 == count, out);
            std::uint32_t adler = std::uint32_t(adler32_z(1, data.data(), data.size()));
            {
                std::lock_guard lock(shared.mutex);
                Finished& done = shared.blocks[index];
                done.bytes.swap(out);
                done.adler = adler;
                done.length = data.size();
                done.ready = true;
            }
            shared.writerWake.notify_all();
        }
    } catch (...) {
        shared.fail(std::current_exception());
    }
}

// The worker threads of one call. However the call ends, they are told to
// stop and joined before the shared state goes away.
class Workers {
public:
    explicit Workers(Shared& shared) : mShared(shared) {}
    ~Workers() {
        {
            std::lock_guard lock(mShared.mutex);
            mShared.stop = true;
        }
        mShared.workerWake.notify_all();
        for (std::thread& thread : mThreads) thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    template <class F>
    void start(F&& body) {
        mThreads.emplace_back(std::forward<F>(body));
    }

private:
    Shared& mShared;
    std::vector<std::thread> mThreads;
};

void deflateOnOneThread(std::size_t blockCount, const BlockSource& source, const StreamSink& sink,
                        const DeflateSettings& settings, const BlocksWritten& written) {
    Deflater deflater(settings);
    std::vector<std::uint8_t> data, before, out;
    std::uint32_t adler = 1;
    writeHeader(settings, sink);
    for (std::size_t index = 0; index < blockCount; ++index) {
        data.clear();
        before.clear();
        source(index, data, before);
        deflater.compress(data, before, index + 1 == blockCount, out);
        adler = std::uint32_t(adler32_combine(adler, adler32_z(1, data.data(), data.size()), z_off_t(data.size())));
        sink(out.data(), out.size());
        if (written) written(index + 1);
    }
    writeChecksum(adler, sink);
}

}  // namespace

unsigned availableThreads() {
#ifdef __linux__
    // The cores this process may run on, which a container may limit.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void parallelDeflate(std::size_t blockCount, const BlockSource& source, const StreamSink& sink,
                     const DeflateSettings& settings, unsigned threads, const BlocksWritten& written) {
    if (blockCount == 0) throw Error("ZlibError", "zlib: nothing to compress");
    threads = unsigned(std::min<std::size_t>(std::max(threads, 1u), blockCount));
    if (threads == 1) return deflateOnOneThread(blockCount, source, sink, settings, written);

    Shared shared;
    shared.blocks.resize(blockCount);
    // Workers run at most this many blocks ahead of the writer, which keeps
    // memory at a few blocks per thread whatever the image size.
    const std::size_t window = 2 * std::size_t(threads);
    std::uint32_t adler = 1;
    {
        Workers workers(shared);
        for (unsigned t = 0; t < threads; ++t)
            workers.start([&shared, window, &source, &settings] { work(shared, window, source, settings); });

        try {
            writeHeader(settings, sink);
            for (std::size_t index = 0; index < blockCount; ++index) {
                Finished block;
                {
                    std::unique_lock lock(shared.mutex);
                    shared.writerWake.wait(lock, [&] { return shared.stop || shared.blocks[index].ready; });
                    if (shared.stop) break;
                    block = std::move(shared.blocks[index]);
                    shared.blocks[index] = Finished{};
                    shared.written = index + 1;
                }
                shared.workerWake.notify_all();
                adler = std::uint32_t(adler32_combine(adler, block.adler, z_off_t(block.length)));
                sink(block.bytes.data(), block.bytes.size());
                if (written) written(index + 1);
            }
        } catch (...) {
            shared.fail(std::current_exception());
        }
    }
    if (shared.failure) std::rethrow_exception(shared.failure);
    writeChecksum(adler, sink);
}

}  // namespace stegdrop
