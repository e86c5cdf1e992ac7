// Hide of a 1 MiB secret into a 24-megapixel carrier and its reveal, beside
// the bare load and save of the same image in the same run. Hide costs a load
// plus a save plus the embedding; reveal a load plus the extraction.
//
//   build/bench/engine/operations_bench

#include <algorithm>
#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "engine/operations.h"
#include "image/image.h"
#include "runtime/files.h"

namespace {

using namespace stegdrop;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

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
    std::string carrier, secret, stego;

    Fixture() {
        folder = std::filesystem::temp_directory_path() / "stegdrop-operations-bench";
        std::filesystem::create_directories(folder);
        carrier = (folder / "carrier.png").string();
        secret = (folder / "secret.bin").string();
        stego = (folder / "out-carrier.png").string();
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

void BM_Load(benchmark::State& state) {
    const Fixture& f = fixture();  // built outside the timed loop
    for (auto _ : state) benchmark::DoNotOptimize(load(f.carrier));
}

void BM_Save(benchmark::State& state) {
    const Fixture& f = fixture();
    Image image = load(f.carrier);
    std::string target = (f.folder / "saved.png").string();
    for (auto _ : state) save(image, target);
}

void BM_Hide(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        if (!hideFile(f.carrier, f.secret, quiet)) state.SkipWithError("hide failed");
    }
}

void BM_Reveal(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        if (!revealFile(f.stego, quiet)) state.SkipWithError("reveal failed");
    }
}

}  // namespace

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Hide)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Reveal)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
