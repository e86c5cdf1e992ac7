// From a drop of a 24-megapixel PNG and a 1 MiB file on the window's
// instruction text area to the result line in its status bar (the worker
// does the drop; the window's thread shows its news), beside the dispatcher
// called directly and the command-line tool's `hide` of the same files under
// the same key. The window runs on the headless backend; the drop goes
// through the same OLE path a desktop's drag would take.
//
//   build/bench/app/app_drop_bench

#include <filesystem>
#include <sstream>

#include <benchmark/benchmark.h>

#include "app/startup.h"
#include "bench/support/photo_like.h"
#include "cli/command_line.h"
#include "dispatch/dropped_files.h"
#include "dispatch/result_line.h"
#include "engine/app_key.h"
#include "image/image.h"
#include "platform/headless/driver.h"
#include "runtime/files.h"

namespace {

using namespace stegdrop;
namespace driver = platform::headless;

Image photoLike() {
    Image image;
    image.width = bench::kPhotoWidth;
    image.height = bench::kPhotoHeight;
    image.channels = 4;
    image.data = bench::photoLikePixels();
    return image;
}

// The files, and the program's window started as the program starts it
// (without its message loop: the drop is delivered directly).
struct Fixture {
    std::filesystem::path folder;
    std::string carrier, secret;
    MainWindow window;

    Fixture() {
        folder = std::filesystem::temp_directory_path() / "stegdrop-app-bench";
        std::filesystem::create_directories(folder);
        carrier = (folder / "carrier.png").string();
        secret = (folder / "secret.bin").string();
        Image image = photoLike();
        save(image, carrier);
        writeFile(secret, bench::randomBytes(1 << 20));

        driver::backend();
        startProgram(window);
        driver::pump();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_DropOnWindow(benchmark::State& state) {
    Fixture& f = fixture();  // built outside the timed loop
    const POINT at = driver::centerOf(f.window.instructions->handle());
    for (auto _ : state) {
        f.window.statusBar->setText("", 0);
        driver::dragEnter(platform::DragData{{f.secret, f.carrier}, ""}, at);
        driver::drop(at);
        driver::pumpUntil([&] { return f.window.drops->unfinished() == 0; }, std::chrono::minutes(10));
        if (f.window.statusBar->getText(0).rfind(" Result: ", 0) != 0)
            state.SkipWithError(("drop gave: " + f.window.statusBar->getText(0)).c_str());
    }
}

// The same decision and hide without the window around them: what the drop
// costs beyond this is the window's own share.
void BM_DispatchOnly(benchmark::State& state) {
    Fixture& f = fixture();
    std::string line;
    for (auto _ : state) {
        line.clear();
        setResultLineSink([&line](const std::string& made) { line = made; });
        handleDroppedFiles({f.secret, f.carrier}, appKey());
        if (line.rfind(" Result: ", 0) != 0) state.SkipWithError(("dispatch gave: " + line).c_str());
    }
    // The window's worker takes the lines again.
    setResultLineSink([drops = f.window.drops.get()](const std::string& made) { drops->resultLine(made); });
}

void BM_CommandLineHide(benchmark::State& state) {
    const Fixture& f = fixture();
    // The window runs under this program's file name as its key; so does the tool here.
    const std::vector<std::string> args{"hide", f.carrier, f.secret, "--key", appKey()};
    for (auto _ : state) {
        std::ostringstream out, err;
        if (runCommandLine(args, out, err) != 0) state.SkipWithError(("hide gave: " + out.str() + err.str()).c_str());
    }
}

}  // namespace

// The save deflates on several threads: the CPU column counts the whole process.
BENCHMARK(BM_DropOnWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
BENCHMARK(BM_DispatchOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
BENCHMARK(BM_CommandLineHide)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
