// Not a benchmark: where a hide's CPU time goes, phase by phase, beside bare
// libpng's decode and encode of the same carrier, in one process.
//
//   hide_phases CARRIER.png SECRET
//
// Prints the CPU seconds of decoding, embedding the secret's bytes (as they
// are, not as a payload), choosing the layout, filtering and the whole save
// on one thread (so deflate is the rest), and of libpng's simplified API
// decoding and encoding the carrier; then the critical path on two free
// cores. Decoding runs on two threads side by side (inflating on one, the
// rest on the calling one): the longer of the two counts. Embedding and the
// layout follow on one thread; filtering and deflate spread over both.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "engine/embedding.h"
#include "image/colour_stats.h"
#include "image/image.h"
#include "image/png_rows.h"
#include "image/png_write_settings.h"

namespace {

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double cpuSeconds() { return seconds(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hide_phases CARRIER.png SECRET\n");
        return 2;
    }
    using namespace stegdrop;
    std::ifstream in(argv[2], std::ios::binary);
    const std::string secret{std::istreambuf_iterator<char>(in), {}};
    const std::string output = std::string(argv[1]) + ".phases.png";

    const double t0 = cpuSeconds(), own0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    Image image = load(argv[1]);
    const double t1 = cpuSeconds(), own1 = seconds(CLOCK_THREAD_CPUTIME_ID);
    embedPayload(image, secret);
    const double t2 = cpuSeconds();
    const auto width = std::uint32_t(image.width), height = std::uint32_t(image.height);
    const png::Layout layout = png::chooseLayout(image.data.data(), width, height);
    const double t3 = cpuSeconds();
    const png::RowSource rows{image.data.data(), width, height, &layout, true};
    std::vector<std::uint8_t> filtered;
    filtered.reserve(std::size_t(height) * png::filteredRowBytes(rows));
    png::appendFilteredRows(rows, 0, height, filtered);
    const double t4 = cpuSeconds();
    PngWriteSettings settings = defaultWriteSettings();
    settings.threads = 1;
    image.filePath = output;
    saveWith(image, settings);
    const double t5 = cpuSeconds();

    png_image bare{};
    bare.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&bare, argv[1])) return 1;
    bare.format = PNG_FORMAT_RGBA;
    std::unique_ptr<png_byte[]> pixels(new png_byte[PNG_IMAGE_SIZE(bare)]);
    if (!png_image_finish_read(&bare, nullptr, pixels.get(), 0, nullptr)) return 1;
    const double t6 = cpuSeconds();
    if (!png_image_write_to_file(&bare, output.c_str(), 0, pixels.get(), 0, nullptr)) return 1;
    const double t7 = cpuSeconds();
    std::remove(output.c_str());

    const double decode = t1 - t0, decodeCaller = own1 - own0, embed = t2 - t1, layoutTime = t3 - t2, filter = t4 - t3,
                 save = t5 - t4;
    const double bareDecode = t6 - t5, bareEncode = t7 - t6;
    // save chooses the layout on one thread, then filters and deflates on all.
    const double decodePath = std::max(decodeCaller, decode - decodeCaller);
    const double serial = decodePath + embed + layoutTime, parallel = save - layoutTime;
    const double ours = serial + parallel / 2, bareTotal = bareDecode + bareEncode;
    std::printf(
        "%s: decode %.3f (calling thread %.3f), embed %.3f, layout %.3f, filter %.3f, deflate %.3f, save on one thread "
        "%.3f; "
        "bare decode %.3f, encode %.3f; critical path on two cores %.3f / %.3f = %.3f\n",
        argv[1], decode, decodeCaller, embed, layoutTime, filter, save - layoutTime - filter, save, bareDecode,
        bareEncode, ours, bareTotal, ours / bareTotal);
    return 0;
}
