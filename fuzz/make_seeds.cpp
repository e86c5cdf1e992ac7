// Writes a small seed corpus for every fuzz target:
//   fuzz_seed_maker FOLDER  ->  FOLDER/<target>/<seed files>
// Seeds are valid inputs of each reader (and a few near misses), so the
// fuzzer starts from the shapes real files have.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app_key.h"
#include "engine/cipher.h"
#include "engine/payload.h"
#include "runtime/files.h"
#include "tests/image/png_builder.h"

using namespace stegdrop;
namespace fs = std::filesystem;

namespace {

// Output folder, set once by main before any seed is written; every seed path is built under it.
std::string root;

// Writes FOLDER/target/name, creating the target's folder first when it does not exist yet.
void seed(std::string_view target, std::string_view name, std::string_view bytes) {
    fs::path folder = fs::path(root) / target;
    fs::create_directories(folder);
    writeFile((folder / name).string(), bytes);
}

// Fills every sample from a fixed linear congruential sequence reduced to the depth's range, so
// each run writes the same seeds: at depth 4 top is 15 and each sample falls in 0..15.
testing::SampleImage sampleImage(std::uint32_t width, std::uint32_t height, int colourType, int depth) {
    testing::SampleImage image{width, height, colourType, depth, {}};
    const unsigned top = (1u << depth) - 1;
    std::uint32_t value = 7;
    image.samples.resize(std::size_t(width) * height * image.channels());
    for (auto& sample : image.samples) {
        value = value * 1103515245 + 12345;
        sample = static_cast<std::uint16_t>((value >> 16) % (top + 1));
    }
    return image;
}

// Each of the nine colour type and depth pairs is written twice, once plain and once interlaced
// (the true argument, named -adam7); palette images also get a PLTE and a tRNS, and 8-bit RGB a
// tRNS of one colour.
void pngSeeds() {
    using namespace testing;
    struct Kind {
        const char* name;
        int colourType;
        int depth;
    };
    const Kind kinds[] = {{"grey1", 0, 1}, {"grey8", 0, 8},      {"grey16", 0, 16}, {"rgb8", 2, 8},   {"rgb16", 2, 16},
                          {"pal4", 3, 4},  {"greyalpha8", 4, 8}, {"rgba8", 6, 8},   {"rgba16", 6, 16}};
    std::string palette;
    // Sixteen entries of three bytes each, enough for every index a depth-4 sample can take.
    for (int i = 0; i < 16; ++i) palette += {char(i * 16), char(255 - i * 16), char(i * 7)};
    for (const Kind& kind : kinds) {
        SampleImage image = sampleImage(5, 4, kind.colourType, kind.depth);
        std::string extra = kind.colourType == 3 ? chunk("PLTE", palette) + chunk("tRNS", "\x10\x80") : "";
        if (kind.colourType == 2 && kind.depth == 8) extra = chunk("tRNS", be16(1) + be16(2) + be16(3));
        seed("png_load_fuzz", std::string(kind.name) + ".png", pngFile(image, false, extra));
        seed("png_load_fuzz", std::string(kind.name) + "-adam7.png", pngFile(image, true, extra));
    }
    SampleImage one = sampleImage(1, 1, 6, 8);
    seed("png_load_fuzz", "one-pixel.png", pngFile(one));
    // Chunks the reader checks on its own: time, text, a bad CRC, no IEND.
    std::string file = pngFile(sampleImage(3, 3, 2, 8));
    // 8 + 25 is the 8-byte signature plus the IHDR chunk (4 length, 4 type, 13 data, 4 CRC), so
    // the extra chunks are spliced in right after IHDR.
    std::string head = file.substr(0, 8 + 25);
    std::string rest = file.substr(8 + 25);
    seed("png_load_fuzz", "text-time.png",
         head + chunk("tEXt", std::string("Comment\0hi", 10)) +
             chunk("tIME", std::string("\x07\xea\x01\x02\x03\x04\x05", 7)) + rest);
    seed("png_load_fuzz", "bad-crc.png", head + chunkWithBadCrc("gAMA", be32(45455)) + rest);
    // The last 12 bytes are the IEND chunk, which carries no data: 4 length, 4 type, 4 CRC.
    seed("png_load_fuzz", "no-iend.png", file.substr(0, file.size() - 12));
}

void payloadSeeds() {
    const std::string_view key = "Hunter2";
    // payload_fuzz is fed what extractPayload returns, so the end marker is cut off these seeds.
    auto withoutEnd = [](std::string payload) { return payload.substr(0, payload.size() - kEndMarker.size()); };
    seed("payload_fuzz", "plain", withoutEnd(buildPayload("notes.txt", "Meet me at noon.\n", kDefaultKey)));
    seed("payload_fuzz", "enciphered", withoutEnd(buildPayload("notes.txt", "Meet me at noon.\n", key)));
    seed("payload_fuzz", "empty-name", withoutEnd(buildPayload("", "x", kDefaultKey)));
    // Two near misses: an odd number of hexadecimal digits after the cipher marker, and a stream
    // shorter than kMarkerLength.
    seed("payload_fuzz", "odd-hex", "start_encryABC");
    seed("payload_fuzz", "short", "start_");

    // decryptHex: first byte the key length, then the key, then the text.
    std::string hex = encryptHex(key, "notes.txtzezodad_separhello");
    // The length byte comes first; with this 7-byte key data[0] % 32 is 7, so the fuzz target
    // reads back exactly this key.
    seed("decrypt_hex_fuzz", "hunter2", std::string(1, char(key.size())) + std::string(key) + hex);
    // Lower-case digits check that decryptHex accepts them and that the target compares against
    // the upper-case form.
    seed("decrypt_hex_fuzz", "lower", std::string(1, char(3)) + "abc" + "0a1b2c3d4e5f");
    // A zero length byte gives an empty key, and the rest is the text.
    seed("decrypt_hex_fuzz", "no-key", std::string(1, char(0)) + "00");

    // A whole reveal: the pixels' bytes, end marker included.
    auto reveal = [](std::string_view name, std::string payload) { seed("reveal_fuzz", name, payload); };
    reveal("plain", buildPayload("notes.txt", "Meet me at noon.\n", kDefaultKey));
    reveal("enciphered", buildPayload("notes.txt", "Meet me at noon.\n", key));
    // These three names are refused by revealedName: a climbing path, a drive prefix, and control
    // bytes.
    reveal("climbing-name", buildPayload("../escape.txt", "x", kDefaultKey));
    reveal("drive-name", buildPayload("C:boot.ini", "x", kDefaultKey));
    reveal("control-name", buildPayload("a\tb\x1b[31m.txt", "x", kDefaultKey));
    // A plain stream with no separator, for which parsePayload throws.
    reveal("no-separator", "start_stegaabc" + std::string(kEndMarker));
}

void dispatchSeeds() {
    // These names match the fixtures dispatch_fuzz creates in its sandbox; "three", "missing" and
    // "dots" also name files that do not exist.
    seed("dispatch_fuzz", "hide", "note.txt\nphoto.png");
    seed("dispatch_fuzz", "hide-reversed", "photo.png\nnote.txt");
    seed("dispatch_fuzz", "reveal", "stego.png");
    seed("dispatch_fuzz", "into-stego", "note.txt\nstego.png");
    seed("dispatch_fuzz", "empty-secret", "empty.txt\nsmall.PNG");
    seed("dispatch_fuzz", "folder", "album.png");
    seed("dispatch_fuzz", "no-extension", "noext\nphoto.png");
    seed("dispatch_fuzz", "three", "a.png\nb.png\nc.png");
    seed("dispatch_fuzz", "missing", "gone.png\nnote.txt");
    seed("dispatch_fuzz", "dots", ".png\nphoto..png\nphoto.png.");
}

// A DROPFILES block: the 20-byte header, then the paths, each ended by a
// NUL, and one more NUL.
std::string dropBlock(bool wide, const std::vector<std::u16string>& paths) {
    // DROPFILES header: the offset 20 of the path list as a little-endian 32-bit value, 12 zero
    // bytes for the point and non-client fields, then the 4-byte wide flag.
    std::string block = {20, 0, 0, 0};
    block += std::string(12, '\0');
    block += {char(wide ? 1 : 0), 0, 0, 0};
    for (const auto& path : paths) {
        for (char16_t c : path) {
            // Wide paths are written as little-endian UTF-16 units, low byte first; an ANSI block
            // keeps only each unit's low byte, so only ASCII paths come through intact.
            block += char(c & 0xFF);
            if (wide) block += char(c >> 8);
        }
        block += std::string(wide ? 2 : 1, '\0');
    }
    block += std::string(wide ? 2 : 1, '\0');
    return block;
}

void dropSeeds() {
    seed("drop_files_fuzz", "wide-two", dropBlock(true, {u"/home/ann/photo.png", u"/home/ann/notes.txt"}));
    seed("drop_files_fuzz", "wide-one", dropBlock(true, {u"/tmp/\u00e9t\u00e9 \U0001F600.png"}));
    seed("drop_files_fuzz", "ansi", dropBlock(false, {u"/tmp/a.png"}));
    seed("drop_files_fuzz", "empty-list", dropBlock(true, {}));
    std::string cut = dropBlock(true, {u"/tmp/a.png"});
    // Cutting 4 bytes removes both wide terminators: the path's own NUL and the list's closing
    // NUL.
    seed("drop_files_fuzz", "no-terminator", cut.substr(0, cut.size() - 4));
}

}  // namespace

// Exits with 2 and a usage line unless exactly one folder is given; otherwise writes every
// target's seeds and returns 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    root = argv[1];
    pngSeeds();
    payloadSeeds();
    dispatchSeeds();
    dropSeeds();
    return 0;
}
