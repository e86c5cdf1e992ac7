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

#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>
#include <png.h>

#include "bench/support/peak_memory.h"
#include "bench/support/photo_like.h"
#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "engine/operations.h"
#include "image/image.h"
#include "runtime/files.h"

namespace {

using namespace stegdrop;

constexpr double kRgbaBytes = double(bench::kPhotoWidth) * bench::kPhotoHeight * 4;

Image photoLike() {
    Image image;
    image.width = bench::kPhotoWidth;
    image.height = bench::kPhotoHeight;
    image.channels = 4;
    image.data = bench::photoLikePixels();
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
        writeFile(secret, bench::randomBytes(1 << 20));
        hideFile(carrier, secret, kDefaultKey, [](std::string_view) {});
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void quiet(std::string_view) {}

// peak_memory and peak_per_rgba for the run that `peak` watched.
void reportPeak(benchmark::State& state, const bench::PeakMemory& peak) {
    state.counters["peak_memory"] =
        benchmark::Counter(peak.bytes(), benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
    state.counters["peak_per_rgba"] = peak.bytes() / kRgbaBytes;
}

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
    bench::PeakMemory peak;
    for (auto _ : state) {
        png_image image;
        std::unique_ptr<png_byte[]> pixels = bareDecode(state, f.carrier, image);
        if (!png_image_write_to_file(&image, f.bareOut.c_str(), 0, pixels.get(), 0, nullptr))
            state.SkipWithError(image.message);
    }
    reportPeak(state, peak);
}

void Hide(benchmark::State& state) {
    const Fixture& f = fixture();
    bench::PeakMemory peak;
    for (auto _ : state) {
        if (!hideFile(f.carrier, f.secret, kDefaultKey, quiet)) state.SkipWithError("hide failed");
    }
    reportPeak(state, peak);
}

// The window's road: the stego test decodes the carrier and hands it on.
void Drop(benchmark::State& state) {
    const Fixture& f = fixture();
    std::string last;
    setResultLineSink([&](const std::string& line) { last = line; });
    bench::PeakMemory peak;
    for (auto _ : state) {
        handleDroppedFiles({f.secret, f.carrier}, kDefaultKey);
        if (last.rfind(" Result: ", 0) != 0) state.SkipWithError(("drop failed: " + last).c_str());
    }
    reportPeak(state, peak);
    setResultLineSink(nullptr);
}

void BareDecode(benchmark::State& state) {
    const Fixture& f = fixture();
    bench::PeakMemory peak;
    for (auto _ : state) {
        png_image image;
        benchmark::DoNotOptimize(bareDecode(state, f.stego, image).get());
    }
    reportPeak(state, peak);
}

void Reveal(benchmark::State& state) {
    const Fixture& f = fixture();
    bench::PeakMemory peak;
    for (auto _ : state) {
        if (!revealFile(f.stego, kDefaultKey, quiet)) state.SkipWithError("reveal failed");
    }
    reportPeak(state, peak);
}

void Check(benchmark::State& state) {
    const Fixture& f = fixture();
    bench::PeakMemory peak;
    for (auto _ : state) {
        if (!isStegoImage(f.stego, quiet)) state.SkipWithError("check found no payload");
    }
    reportPeak(state, peak);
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
