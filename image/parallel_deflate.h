#pragma once
// One zlib stream compressed on several threads.
//
// The data is cut into blocks whose bounds the caller fixes (never the number
// of threads). Each block is deflated on its own with the last 32 KiB before
// it as the dictionary and ended by a sync flush, the last one by the end of
// the stream; the Adler-32 checksums of the blocks are combined. So the bytes
// are the same whatever the number of threads, and every inflater reads them
// as one ordinary stream.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace stegdrop {

// zlib's deflateTune: the search limits that a level otherwise sets.
struct DeflateTuning {
    int goodLength;  // a match this long cuts the search for a better one to a quarter
    int maxLazy;     // no lazy search after a match this long
    int niceLength;  // a match this long ends the search
    int maxChain;    // most candidates tried per position
};

struct DeflateSettings {
    int level = 6;                        // zlib level, 0 to 9
    int strategy = 0;                     // zlib strategy of the search for matches
    std::optional<DeflateTuning> tuning;  // none: the level's own limits
    // Blocks are coded in parts of partBytes, each starting with a trial of
    // trialBytes that chooses between the search and Huffman codes alone
    // (parallel_deflate.cpp says how); 0: the search everywhere.
    std::size_t trialBytes = 0;
    std::size_t partBytes = 256 * 1024;
};

// The bytes of block `index`, followed by what comes just before it: `data`
// gets the block, `before` (empty for block 0) at least the last 32 KiB of
// the data ahead of the block, or all of it when there is less. Called on
// worker threads, several at once; may throw.
using BlockSource =
    std::function<void(std::size_t index, std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& before)>;

// Receives the compressed stream in order, piece by piece, on the calling
// thread; may throw.
using StreamSink = std::function<void(const std::uint8_t* bytes, std::size_t size)>;

// Told on the calling thread how many blocks have gone to the sink, after
// each one; may throw, which ends the call as a failure of the sink does.
using BlocksWritten = std::function<void(std::size_t written)>;

// The threads this process may run on at once (its CPU affinity), at least 1.
unsigned availableThreads();

// Compresses blocks 0 .. blockCount - 1 (at least one) as one zlib stream,
// header and checksum included. Uses up to `threads` worker threads (1: all
// on the calling thread), and at most a few blocks per thread in memory at
// once. Every thread has ended when it returns or throws; the first failure
// of any thread or of the sink is rethrown.
void parallelDeflate(std::size_t blockCount, const BlockSource& source, const StreamSink& sink,
                     const DeflateSettings& settings, unsigned threads, const BlocksWritten& written = {});

}  // namespace stegdrop
