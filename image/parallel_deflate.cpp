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

// One raw deflate stream (no zlib header or checksum: those are written
// once for the whole stream), coding pieces that end on a byte boundary.
class RawDeflate {
public:
    RawDeflate(int level, int strategy, const std::optional<DeflateTuning>& tuning) : mTuning(tuning) {
        if (deflateInit2(&mZ, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            throw Error("ZlibError", "zlib: cannot start deflate");
    }
    ~RawDeflate() { deflateEnd(&mZ); }
    RawDeflate(const RawDeflate&) = delete;
    RawDeflate& operator=(const RawDeflate&) = delete;

    // Starts afresh after `history`, the data just before what comes next
    // (its last 32 KiB are what matches may refer to).
    void restart(const std::uint8_t* history, std::size_t historySize) {
        if (deflateReset(&mZ) != Z_OK) throw Error("ZlibError", "zlib: cannot reset deflate");
        // A reset restores the level's limits, so the tuning follows it.
        if (mTuning &&
            deflateTune(&mZ, mTuning->goodLength, mTuning->maxLazy, mTuning->niceLength, mTuning->maxChain) != Z_OK)
            throw Error("ZlibError", "zlib: cannot tune deflate");
        if (historySize > 0) {
            std::size_t size = std::min(historySize, kWindowBytes);
            if (deflateSetDictionary(&mZ, history + historySize - size, uInt(size)) != Z_OK)
                throw Error("ZlibError", "zlib: cannot set the dictionary");
        }
    }

    // Codes `size` bytes, following what the stream coded since its
    // restart, and appends what comes out to `out`. `flush` is zlib's:
    // Z_NO_FLUSH may keep some bits back for the next call, Z_SYNC_FLUSH
    // ends on a byte boundary, Z_FINISH ends the whole stream.
    void code(const std::uint8_t* bytes, std::size_t size, int flush, std::vector<std::uint8_t>& out) {
        if (size > 0xFFFFFFFFu) throw Error("ZlibError", "zlib: block too large");
        std::size_t produced = out.size();
        mZ.next_in = const_cast<Bytef*>(bytes);
        mZ.avail_in = uInt(size);
        for (;;) {
            if (out.size() - produced < 4096) out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
            mZ.next_out = out.data() + produced;
            mZ.avail_out = uInt(std::min<std::size_t>(out.size() - produced, 0xFFFFFFFFu));
            int result = deflate(&mZ, flush);
            produced = std::size_t(mZ.next_out - out.data());
            if (result == Z_STREAM_ERROR) throw Error("ZlibError", "zlib: deflate failed");
            if (flush == Z_FINISH ? result == Z_STREAM_END : mZ.avail_in == 0 && mZ.avail_out > 0) break;
        }
        out.resize(produced);
    }

private:
    z_stream mZ{};
    std::optional<DeflateTuning> mTuning;
};

// Compresses blocks for one thread.
//
// With trials, a block is coded in parts. zlib's search for matches is what
// costs: on the noisy rows of photographs it walks long chains for matches
// that rarely pay, and there Huffman codes alone, at a tenth of the cost,
// often give fewer bytes. So each part starts with a trial: its first bytes
// are coded by Huffman codes alone and by runs (matches one byte back), both
// cheap. Where runs pay, the bytes repeat: the search finds that quickly and
// codes it best, and takes the part. Otherwise the search codes the trial
// too, and when Huffman codes win by a margin they code the rest of the part,
// unless runs pay there (the payload ends and a drawing begins, say), where
// the search codes it after all. Every way sees the same bytes and every
// piece ends on a byte boundary, so a piece of one may follow a piece of
// another. Blocks of one part are coded whole three ways (search, Huffman
// codes alone, runs) and the smallest kept. The choices depend on the bytes
// alone, never on the threads.
class Deflater {
public:
    explicit Deflater(const DeflateSettings& settings)
        : mTrialBytes(std::min(settings.trialBytes, settings.partBytes / 2)),
          mPartBytes(settings.partBytes),
          mSearch(settings.level, settings.strategy, settings.tuning),
          mHuffman(settings.level, Z_HUFFMAN_ONLY, std::nullopt),
          mRuns(settings.level, Z_RLE, std::nullopt) {}

    // Compresses one block into `out` (replacing its contents), ended by a
    // sync flush, or by the end of the stream when `last`.
    void compress(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& before, bool last,
                  std::vector<std::uint8_t>& out) {
        out.clear();
        const int end = last ? Z_FINISH : Z_SYNC_FLUSH;
        mSearch.restart(before.data(), before.size());
        if (mTrialBytes == 0) return mSearch.code(data.data(), data.size(), end, out);
        if (data.size() <= mPartBytes) return compressWhole(data, end, out);

        bool searchInStep = true;    // the search has seen every byte before `at`
        bool searchPending = false;  // and may hold back bits of it
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t partEnd = data.size() - at < 2 * mPartBytes ? data.size() : at + mPartBytes;
            const std::size_t trialEnd = at + mTrialBytes;
            const std::uint8_t* part = data.data() + at;
            if (!searchInStep) restartAt(mSearch, data, before, at);
            searchInStep = true;
            codeCheaply(part, trialEnd - at);
            if (runsPay()) {
                mSearch.code(part, partEnd - at, Z_NO_FLUSH, out);
                searchPending = true;
                at = partEnd;
                continue;
            }
            if (searchPending) mSearch.code(nullptr, 0, Z_SYNC_FLUSH, out);
            searchPending = false;
            mSearched.clear();
            mSearch.code(part, trialEnd - at, Z_SYNC_FLUSH, mSearched);
            // Huffman codes must win by 2%: the rest of the part may differ.
            const bool huffmanWins = mHuffmanCoded.size() * 50 <= mSearched.size() * 49;
            const std::vector<std::uint8_t>& trial =
                mHuffmanCoded.size() < mSearched.size() ? mHuffmanCoded : mSearched;
            out.insert(out.end(), trial.begin(), trial.end());
            if (!huffmanWins) {
                mSearch.code(data.data() + trialEnd, partEnd - trialEnd, Z_NO_FLUSH, out);
                searchPending = true;
                at = partEnd;
                continue;
            }
            // The rest of the part by Huffman codes, unless runs pay there
            // (the payload ends, say, and a drawing begins): then the search
            // wins, and costs little.
            codeCheaply(data.data() + trialEnd, partEnd - trialEnd);
            if (runsPay()) {
                restartAt(mSearch, data, before, trialEnd);
                mSearched.clear();
                mSearch.code(data.data() + trialEnd, partEnd - trialEnd, Z_SYNC_FLUSH, mSearched);
                const std::vector<std::uint8_t>& rest =
                    mSearched.size() < mHuffmanCoded.size() ? mSearched : mHuffmanCoded;
                out.insert(out.end(), rest.begin(), rest.end());
            } else {
                out.insert(out.end(), mHuffmanCoded.begin(), mHuffmanCoded.end());
                searchInStep = false;
            }
            at = partEnd;
        }
        // The end of the block: whatever the search holds back, then a flush
        // or the end of the stream (an empty block when nothing is pending).
        if (searchPending) return mSearch.code(nullptr, 0, end, out);
        if (last) {
            mHuffman.restart(nullptr, 0);
            mHuffman.code(nullptr, 0, Z_FINISH, out);
        }
    }

private:
    // Codes bytes on their own by Huffman codes alone and by runs.
    void codeCheaply(const std::uint8_t* bytes, std::size_t size) {
        mHuffman.restart(nullptr, 0);
        mHuffmanCoded.clear();
        mHuffman.code(bytes, size, Z_SYNC_FLUSH, mHuffmanCoded);
        mRuns.restart(nullptr, 0);
        mRunsCoded.clear();
        mRuns.code(bytes, size, Z_SYNC_FLUSH, mRunsCoded);
    }

    // Runs, clearly smaller than Huffman codes alone: the bytes repeat, which
    // the search finds quickly and codes better still.
    bool runsPay() const { return mRunsCoded.size() * 10 < mHuffmanCoded.size() * 9; }

    void compressWhole(const std::vector<std::uint8_t>& data, int end, std::vector<std::uint8_t>& out) {
        mSearch.code(data.data(), data.size(), end, out);
        for (RawDeflate* coder : {&mHuffman, &mRuns}) {
            coder->restart(nullptr, 0);
            mSearched.clear();
            coder->code(data.data(), data.size(), end, mSearched);
            if (mSearched.size() < out.size()) out.swap(mSearched);
        }
    }

    // Restarts a coder with the 32 KiB just before data[at].
    void restartAt(RawDeflate& coder, const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& before,
                   std::size_t at) {
        if (at >= kWindowBytes || before.empty()) {
            const std::size_t size = std::min(at, kWindowBytes);
            return coder.restart(data.data() + at - size, size);
        }
        mHistory.assign(before.end() - std::ptrdiff_t(std::min(before.size(), kWindowBytes - at)), before.end());
        mHistory.insert(mHistory.end(), data.begin(), data.begin() + std::ptrdiff_t(at));
        coder.restart(mHistory.data(), mHistory.size());
    }

    std::size_t mTrialBytes;
    std::size_t mPartBytes;
    RawDeflate mSearch, mHuffman, mRuns;
    std::vector<std::uint8_t> mHuffmanCoded, mRunsCoded, mSearched, mHistory;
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
