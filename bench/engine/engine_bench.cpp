// Extraction and the cipher, each beside a plain memcpy of the same buffer in
// the same run, in bytes per second of the input.
//
//   build/bench/engine/engine_bench

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/cipher.h"
#include "engine/embedding.h"
#include "engine/payload.h"

namespace {

using namespace stegdrop;

constexpr std::size_t kPixels = 50'000'000;     // a 50-megapixel carrier
constexpr std::size_t kCipherBytes = 10 << 20;  // 10 MiB

std::vector<std::uint8_t> noise(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::uint64_t value = random();
        std::memcpy(&bytes[i], &value, 8);
    }
    return bytes;
}

// A noise image whose stream holds no end marker: the whole image is decoded
// and the whole stream searched, the worst case for extraction.
const Image& carrier() {
    static const Image image = [] {
        Image built;
        built.width = 10'000;
        built.height = 5'000;
        built.channels = 4;
        built.data = noise(kPixels * 4);
        std::string stream = extractPayload(built, kEndMarker);
        if (!stream.empty()) built.data[4 * stream.size()] ^= 1;  // break a chance marker
        return built;
    }();
    return image;
}

void BM_ExtractPayload(benchmark::State& state) {
    const Image& image = carrier();
    for (auto _ : state) benchmark::DoNotOptimize(extractPayload(image, kEndMarker));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.data.size()));
}

void BM_MemcpyCarrier(benchmark::State& state) {
    const Image& image = carrier();
    std::vector<std::uint8_t> copy(image.data.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data.data(), image.data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.data.size()));
}

const std::string& plainData() {
    static const std::string data = [] {
        auto bytes = noise(kCipherBytes);
        return std::string(bytes.begin(), bytes.end());
    }();
    return data;
}

void BM_EncryptHex(benchmark::State& state) {
    const std::string& data = plainData();
    for (auto _ : state) benchmark::DoNotOptimize(encryptHex("Secret", data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void BM_DecryptHex(benchmark::State& state) {
    static const std::string hex = encryptHex("Secret", plainData());
    for (auto _ : state) benchmark::DoNotOptimize(decryptHex("Secret", hex));
    // Counted in plain bytes, so the figure compares with BM_EncryptHex.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plainData().size()));
}

void BM_MemcpyCipherInput(benchmark::State& state) {
    const std::string& data = plainData();
    std::string copy(data.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), data.data(), data.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

}  // namespace

BENCHMARK(BM_MemcpyCarrier)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractPayload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyCipherInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncryptHex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptHex)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
