// load and save of a 24-megapixel image, side by side with libpng's own
// simplified API (png_image) doing the same job on the same pixels:
//   photo: noise over colour gradients (an opaque photograph, > 256 colours)
//   flat:  one colour everywhere
// Counters: file_size (bytes of the file written or read), peak_memory (the
// highest resident memory during the run above what was resident before it,
// in bytes), peak_per_rgba (peak_memory over the size of the RGBA buffer).
// The machine may be shared: compare CPU times when real times wander.
// SaveThreads saves the photo with 1, 2 and all threads (0: as many as the
// process may run on), beside SaveBare of the same pixels; the file is the
// same whatever the count. The settings sweep saves the photo, and a drawing
// with repeated blocks, with zlib's own levels and strategies and with
// adaptive filters on or off.

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/support/peak_memory.h"
#include "image/image.h"
#include "image/parallel_deflate.h"
#include "image/png_write_settings.h"

namespace {

using stegdrop::Image;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMB = 1024.0 * 1024.0;
constexpr double kRgbaMB = kWidth * double(kHeight) * 4 / kMB;

std::uint32_t hash(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}

// A kWidth x kHeight record with every byte 0, to be painted.
Image blankImage() {
    Image image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 4;
    image.data.resize(std::size_t(kWidth) * kHeight * 4);
    return image;
}

Image makePhoto() {
    Image image = blankImage();
    std::uint8_t* p = image.data.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, p += 4) {
            std::uint32_t n = hash(std::uint32_t(y * kWidth + x));
            auto around = [&](int base, int shift) {
                int v = base + int((n >> shift) & 15) - 8;
                return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            p[0] = around(x * 255 / kWidth, 0);
            p[1] = around(y * 255 / kHeight, 8);
            p[2] = around((x + y) * 255 / (kWidth + kHeight), 16);
            p[3] = 255;
        }
    return image;
}

Image makeFlat() {
    Image image = blankImage();
    for (std::size_t i = 0; i < image.data.size(); i += 4) {
        image.data[i] = 70;
        image.data[i + 1] = 130;
        image.data[i + 2] = 180;
        image.data[i + 3] = 255;
    }
    return image;
}

// A drawing: blocks of a few thousand colours repeated across the image, the
// kind of picture where LZ77 matches matter (screenshots, diagrams).
Image makeDrawing() {
    Image image = blankImage();
    std::uint8_t* p = image.data.data();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x, p += 4) {
            std::uint32_t n = hash(std::uint32_t((x / 7) % 50 * 64 + (y / 5) % 40));
            p[0] = std::uint8_t(n);
            p[1] = std::uint8_t(n >> 8);
            p[2] = std::uint8_t(n >> 16);
            p[3] = 255;
        }
    return image;
}

const Image& sample(int kind) {
    static const Image photo = makePhoto();
    static const Image flat = makeFlat();
    if (kind == 2) {
        static const Image drawing = makeDrawing();
        return drawing;
    }
    return kind == 0 ? photo : flat;
}

const char* kindName(int kind) { return kind == 0 ? "photo" : kind == 1 ? "flat" : "drawing"; }

std::string folder() {
    static const std::string path = [] {
        auto dir = std::filesystem::temp_directory_path() / ("stegdrop-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        return dir.string();
    }();
    return path;
}

// The file both loaders read: the image as save writes it.
const std::string& savedFile(int kind) {
    static std::string paths[2];
    if (paths[kind].empty()) {
        paths[kind] = folder() + "/" + kindName(kind) + "-input.png";
        Image copy = sample(kind);
        stegdrop::save(copy, paths[kind]);
        // Let the new file reach the disk now rather than during a timed run.
        if (FILE* file = std::fopen(paths[kind].c_str(), "rb")) {
            fsync(fileno(file));
            std::fclose(file);
        }
    }
    return paths[kind];
}

void report(benchmark::State& state, const bench::PeakMemory& peak, const std::string& file) {
    using benchmark::Counter;
    state.counters["file_size"] =
        Counter(double(std::filesystem::file_size(file)), Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["peak_memory"] = Counter(peak.megabytes() * kMB, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["peak_per_rgba"] = peak.megabytes() / kRgbaMB;
}

void Load(benchmark::State& state) {
    const std::string& file = savedFile(int(state.range(0)));
    bench::PeakMemory peak;
    for (auto _ : state) {
        Image image = stegdrop::load(file);
        benchmark::DoNotOptimize(image.data.data());
    }
    report(state, peak, file);
}

void LoadBare(benchmark::State& state) {
    const std::string& file = savedFile(int(state.range(0)));
    bench::PeakMemory peak;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, file.c_str())) state.SkipWithError(image.message);
        image.format = PNG_FORMAT_RGBA;
        std::unique_ptr<png_byte[]> pixels(new png_byte[PNG_IMAGE_SIZE(image)]);
        if (!png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr)) state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.get());
    }
    report(state, peak, file);
}

void Save(benchmark::State& state) {
    int kind = int(state.range(0));
    Image image = sample(kind);
    std::string file = folder() + "/" + kindName(kind) + "-ours.png";
    bench::PeakMemory peak;
    for (auto _ : state) stegdrop::save(image, file);
    report(state, peak, file);
}

void SaveBare(benchmark::State& state) {
    int kind = int(state.range(0));
    const Image& source = sample(kind);
    std::string file = folder() + "/" + kindName(kind) + "-bare.png";
    bench::PeakMemory peak;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(source.width);
        image.height = png_uint_32(source.height);
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_write_to_file(&image, file.c_str(), 0, source.data.data(), 0, nullptr))
            state.SkipWithError(image.message);
    }
    report(state, peak, file);
}

// save with 1, 2 and all threads; real time, as the work is spread.
void SaveThreads(benchmark::State& state) {
    Image image = sample(0);
    image.filePath = folder() + "/photo-threads.png";
    stegdrop::PngWriteSettings settings = stegdrop::defaultWriteSettings();
    settings.threads = unsigned(state.range(0));
    bench::PeakMemory peak;
    for (auto _ : state) stegdrop::saveWith(image, settings);
    report(state, peak, image.filePath);
    state.counters["threads"] = settings.threads != 0 ? settings.threads : stegdrop::availableThreads();
}

// save with zlib's own limits for a level and strategy everywhere (no
// trials of Huffman codes alone), adaptive filters on or off; save itself
// uses level 6 with a shorter lazy search and its trials (SaveThreads).
void SaveWithSettings(benchmark::State& state) {
    int kind = int(state.range(0));
    Image image = sample(kind);
    image.filePath = folder() + "/" + kindName(kind) + "-settings.png";
    stegdrop::PngWriteSettings settings;
    settings.level = int(state.range(1));
    settings.strategy = int(state.range(2));
    settings.adaptiveFilters = state.range(3) != 0;
    settings.tuning = std::nullopt;
    settings.trialBytes = 0;
    bench::PeakMemory peak;
    for (auto _ : state) stegdrop::saveWith(image, settings);
    report(state, peak, image.filePath);
}

void kinds(benchmark::internal::Benchmark* b) {
    b->ArgName("photo0_flat1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(Load)->Apply(kinds);
BENCHMARK(LoadBare)->Apply(kinds);
BENCHMARK(Save)->Apply(kinds);
BENCHMARK(SaveBare)->Apply(kinds);
BENCHMARK(SaveThreads)->ArgName("threads")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
void settings(benchmark::internal::Benchmark* b) {
    b->ArgNames({"photo0_drawing2", "level", "strategy", "adaptive"});
    for (int kind : {0, 2}) {
        b->Args({kind, 1, Z_FILTERED, 1});
        b->Args({kind, 3, Z_FILTERED, 1});
        b->Args({kind, 6, Z_FILTERED, 1});
        b->Args({kind, 9, Z_FILTERED, 1});
        b->Args({kind, 6, Z_DEFAULT_STRATEGY, 1});
        b->Args({kind, 6, Z_RLE, 1});
        b->Args({kind, 6, Z_DEFAULT_STRATEGY, 0});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(SaveWithSettings)->Apply(settings);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
