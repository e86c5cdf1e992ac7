#include "image/parallel_deflate.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace stegdrop {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Block i: a run of text-like bytes that repeats what came before, so that
// the dictionary of each block matters, and of a different length per block.
Bytes blockData(std::size_t index) {
    Bytes data;
    const std::size_t length = 20000 + index * 7919 % 50000;
    for (std::size_t i = 0; i < length; ++i)
        data.push_back(std::uint8_t("stegdrop hides files in pictures "[(i * 3 + index) % 33] ^ (i % 251 == 0)));
    return data;
}

// All blocks before `index`, as the source hands them on.
Bytes allBefore(std::size_t index) {
    Bytes before;
    for (std::size_t i = 0; i < index; ++i) {
        Bytes data = blockData(i);
        before.insert(before.end(), data.begin(), data.end());
    }
    return before;
}

void source(std::size_t index, Bytes& data, Bytes& before) {
    data = blockData(index);
    before = allBefore(index);
}

Bytes compress(std::size_t blocks, unsigned threads, const DeflateSettings& settings = {}) {
    Bytes out;
    parallelDeflate(
        blocks, source,
        [&](const std::uint8_t* bytes, std::size_t size) { out.insert(out.end(), bytes, bytes + size); }, settings,
        threads);
    return out;
}

// zlib's own inflate, which checks the header and the Adler-32.
Bytes inflateAll(const Bytes& stream, std::size_t expectedSize) {
    Bytes out(expectedSize + 1);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(ParallelDeflate, SameStreamWhateverTheThreadCountAndReadableAsOne) {
    for (std::size_t blocks : {1, 2, 9}) {
        const Bytes original = allBefore(blocks);
        for (DeflateSettings settings :
             {DeflateSettings{}, DeflateSettings{9, Z_FILTERED, DeflateTuning{4, 4, 128, 96}}}) {
            const Bytes one = compress(blocks, 1, settings);
            for (unsigned threads : {2u, 3u, 16u})
                EXPECT_EQ(compress(blocks, threads, settings), one) << blocks << " blocks, " << threads << " threads";
            EXPECT_EQ(inflateAll(one, original.size()), original) << blocks << " blocks";
            // The dictionaries pay: the stream is far smaller than the blocks
            // compressed each on their own would be.
            EXPECT_LT(one.size(), original.size() / 4);
        }
    }
}

// Rows of a noisy photograph after filtering: a few small values, whose
// chance repeats the search takes as matches that cost more than they save;
// then a drawing, which repeats.
Bytes noise(std::size_t length, std::uint32_t seed) {
    Bytes data(length);
    std::uint32_t state = seed;
    for (std::uint8_t& b : data) {
        state = state * 1664525u + 1013904223u;
        const unsigned v = state >> 29;
        b = v < 3 ? 0 : v < 5 ? 1 : v < 7 ? 255 : 2;
    }
    return data;
}

Bytes drawing(std::size_t length) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i) data[i] = std::uint8_t(i % 997 < 600 ? 0 : (i / 997) % 7 * 30);
    return data;
}

// Blocks that exercise every way a part is coded: noise throughout (Huffman
// codes win the trial and keep the part), a drawing (runs pay: the search),
// noise whose part turns into a drawing after the trial (Huffman codes win
// the trial, then the search takes the rest back), and a last block smaller
// than one part.
Bytes trialBlock(std::size_t index) {
    constexpr std::size_t kPart = 32 * 1024;
    switch (index % 4) {
    case 0:
        return noise(5 * kPart + 777, std::uint32_t(index));
    case 1:
        return drawing(4 * kPart + 5);
    case 2: {
        Bytes data = noise(kPart / 4, std::uint32_t(index));
        Bytes rest = drawing(3 * kPart);
        data.insert(data.end(), rest.begin(), rest.end());
        return data;
    }
    default:
        return noise(kPart / 2, std::uint32_t(index));
    }
}

TEST(ParallelDeflate, TrialsChooseThePartsCodingAndTheStreamStaysTheSame) {
    DeflateSettings trials{6, Z_FILTERED, std::nullopt, 4 * 1024, 32 * 1024};
    DeflateSettings searchOnly{6, Z_FILTERED, std::nullopt, 0, 32 * 1024};
    const std::size_t blocks = 8;
    Bytes original;
    for (std::size_t i = 0; i < blocks; ++i) {
        Bytes data = trialBlock(i);
        original.insert(original.end(), data.begin(), data.end());
    }
    auto trialSource = [](std::size_t index, Bytes& data, Bytes& before) {
        data = trialBlock(index);
        for (std::size_t i = 0; i < index; ++i) {
            Bytes earlier = trialBlock(i);
            before.insert(before.end(), earlier.begin(), earlier.end());
        }
    };
    auto run = [&](const DeflateSettings& settings, unsigned threads) {
        Bytes out;
        parallelDeflate(
            blocks, trialSource,
            [&](const std::uint8_t* bytes, std::size_t size) { out.insert(out.end(), bytes, bytes + size); }, settings,
            threads);
        return out;
    };
    const Bytes one = run(trials, 1);
    for (unsigned threads : {2u, 3u}) EXPECT_EQ(run(trials, threads), one) << threads << " threads";
    EXPECT_EQ(inflateAll(one, original.size()), original);
    // Huffman codes beat the search on the noise, and the drawings keep
    // the search's matches: smaller than the search alone.
    const Bytes searched = run(searchOnly, 1);
    EXPECT_EQ(inflateAll(searched, original.size()), original);
    EXPECT_LT(one.size() * 100, searched.size() * 99) << one.size() << " vs " << searched.size();
}

TEST(ParallelDeflate, AFailureOnAnyThreadOrInTheSinkFailsTheCall) {
    for (unsigned threads : {1u, 2u, 4u}) {
        std::atomic<int> calls{0};
        auto failing = [&](std::size_t index, Bytes& data, Bytes& before) {
            ++calls;
            if (index == 5) throw std::runtime_error("block 5 failed");
            source(index, data, before);
        };
        std::size_t written = 0;
        try {
            parallelDeflate(
                40, failing, [&](const std::uint8_t*, std::size_t size) { written += size; }, {}, threads);
            ADD_FAILURE() << "no error with " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "block 5 failed");
        }
        // The others stopped soon after: the window keeps them a few blocks ahead.
        EXPECT_LT(calls.load(), 5 + 1 + 2 * int(threads) + 1);

        int pieces = 0;
        EXPECT_THROW(parallelDeflate(
                         40, source,
                         [&](const std::uint8_t*, std::size_t) {
                             if (++pieces == 3) throw std::runtime_error("disk full");
                         },
                         {}, threads),
                     std::runtime_error);
        EXPECT_EQ(pieces, 3);
    }
}

TEST(ParallelDeflate, ThreadsAreBoundedByTheProcessAffinity) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(availableThreads(), unsigned(CPU_COUNT(&set)));
    EXPECT_GE(availableThreads(), 1u);
}

}  // namespace
}  // namespace stegdrop
