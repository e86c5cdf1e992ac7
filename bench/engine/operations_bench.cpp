// The operations on a 24-megapixel photo-like carrier with a 1 MiB secret,
// each beside bare libpng (its simplified API, default settings) doing the
// decoding and encoding the operation cannot avoid, in the same run:
//
//   BareDecodeEncode  decode the carrier to RGBA and encode it again
//   Hide, Drop        hideFile, and a drop of secret and carrier (stego test + hide)
//   BareDecode        decode the stego image to RGBA
//   Reveal, Check     revealFile and isStegoImage on the stego image
//
// Counters: peak_memory (the highest resident memory during the run above
// what was resident before it) and peak_per_rgba (that over the size of the
// carrier's RGBA buffer). The machine may be shared: compare the pairs of one
// run, and repeat (--benchmark_repetitions) to see the noise.
//
//   build/bench/engine/operations_bench

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>
#include <png.h>

#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/operations.h"
#include "image/image.h"
#include "runtime/files.h"

namespace {

using namespace stegdrop;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kRgbaBytes = double(kWidth) * kHeight * 4;

// A photo-like image: smooth gradients with noise over them, opaque.
Image photoLike() {
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 4;
    image.data.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::mt19937 random(3);
    std::uint8_t* p = image.data.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, p += 4) {
            int noise = static_cast<int>(random() % 9) - 4;
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kWidth + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / kHeight + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp((x + y) * 255 / (kWidth + kHeight) - noise, 0, 255));
            p[3] = 255;
        }
    return image;
}

struct Fixture {
    std::filesystem::path folder;
    std::string carrier, secret, stego, bareOut;

    Fixture() {
        folder = std::filesystem::temp_directory_path() / "stegdrop-operations-bench";
        std::filesystem::create_directories(folder);
        carrier = (folder / "carrier.png").string();
        secret = (folder / "secret.bin").string();
        stego = (folder / "out-carrier.png").string();
        bareOut = (folder / "bare.png").string();
        Image image = photoLike();
        save(image, carrier);
        std::string bytes(1 << 20, '\0');
        std::mt19937 random(5);
        for (char& b : bytes) b = static_cast<char>(random());
        writeFile(secret, bytes);
        hideFile(carrier, secret, [](std::string_view) {});
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void quiet(std::string_view) {}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// Peak resident memory over a run: the high-water mark is reset at the start
// (Linux clear_refs 5) and compared with what was resident then.
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = statusKb("VmRSS:");
    }
    void report(benchmark::State& state) const {
        double bytes = double(statusKb("VmHWM:") - start_) * 1024.0;
        state.counters["peak_memory"] = benchmark::Counter(bytes, benchmark::Counter::kDefaults,
                                                           benchmark::Counter::OneK::kIs1024);
        state.counters["peak_per_rgba"] = bytes / kRgbaBytes;
    }

private:
    long start_;
};

// libpng's simplified decode to RGBA; the pixels are returned to be encoded.
std::unique_ptr<png_byte[]> bareDecode(benchmark::State& state, const std::string& path, png_image& image) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) state.SkipWithError(image.message);
    image.format = PNG_FORMAT_RGBA;
    std::unique_ptr<png_byte[]> pixels(new png_byte[PNG_IMAGE_SIZE(image)]);
    if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) state.SkipWithError(image.message);
    return pixels;
}

void BareDecodeEncode(benchmark::State& state) {
    const Fixture& f = fixture();  // built outside the timed loop
    PeakMemory peak;
    for (auto _ : state) {
        png_image image;
        std::unique_ptr<png_byte[]> pixels = bareDecode(state, f.carrier, image);
        if (!png_image_write_to_file(&image, f.bareOut.c_str(), 0, pixels.get(), 0, nullptr))
            state.SkipWithError(image.message);
    }
    peak.report(state);
}

void Hide(benchmark::State& state) {
    const Fixture& f = fixture();
    PeakMemory peak;
    for (auto _ : state) {
        if (!hideFile(f.carrier, f.secret, quiet)) state.SkipWithError("hide failed");
    }
    peak.report(state);
}

// The window's road: the stego test decodes the carrier and hands it on.
void Drop(benchmark::State& state) {
    const Fixture& f = fixture();
    std::string last;
    setResultLineSink([&](const std::string& line) { last = line; });
    PeakMemory peak;
    for (auto _ : state) {
        handleDroppedFiles({f.secret, f.carrier});
        if (last.rfind(" Result: ", 0) != 0) state.SkipWithError(("drop failed: " + last).c_str());
    }
    peak.report(state);
    setResultLineSink(nullptr);
}

void BareDecode(benchmark::State& state) {
    const Fixture& f = fixture();
    PeakMemory peak;
    for (auto _ : state) {
        png_image image;
        benchmark::DoNotOptimize(bareDecode(state, f.stego, image).get());
    }
    peak.report(state);
}

void Reveal(benchmark::State& state) {
    const Fixture& f = fixture();
    PeakMemory peak;
    for (auto _ : state) {
        if (!revealFile(f.stego, quiet)) state.SkipWithError("reveal failed");
    }
    peak.report(state);
}

void Check(benchmark::State& state) {
    const Fixture& f = fixture();
    PeakMemory peak;
    for (auto _ : state) {
        if (!isStegoImage(f.stego, quiet)) state.SkipWithError("check found no payload");
    }
    peak.report(state);
}

}  // namespace

// Real time: the save runs on every core, so the calling thread's CPU time
// says little.
BENCHMARK(BareDecodeEncode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Hide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(Drop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BareDecode)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Reveal)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(Check)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
