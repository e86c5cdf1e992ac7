/*
 * Writes the image data of a PNG file: the filtered rows are cut into blocks of whole rows,
 * parallelDeflate compresses each block with the rows just before it as its dictionary, and the
 * output is streamed into one IDAT chunk, followed by IEND. The sink lambda adds each compressed
 * piece to the running CRC and length as it is written. The file must be seekable, because the
 * chunk length is written back over a placeholder at the end.
 */
#include "image/png_image_data.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <zlib.h>

#include "image/big_endian.h"
#include "image/image.h"

namespace stegdrop::png {
namespace {

void put(std::FILE* file, const void* bytes, std::size_t size) {
    if (std::fwrite(bytes, 1, size, file) != size) throw IOError(std::string("write failed: ") + std::strerror(errno));
}

}  // namespace

void writeImageData(std::FILE* file, const RowSource& source, const DeflateSettings& settings, unsigned threads,
                    const RowProgress& progress) {
    // Blocks are whole rows, as many as make kBlockBytes: fixed by the image
    // alone, so the output is too.
    const std::size_t rowBytes = filteredRowBytes(source);
    // Rounded up; a 1000-pixel RGB row with its filter byte is 3001 bytes, giving 699 rows a
    // block.
    const std::uint32_t rowsPerBlock = std::uint32_t(std::max<std::size_t>(1, (kBlockBytes + rowBytes - 1) / rowBytes));
    const std::size_t blockCount = (std::size_t(source.height) + rowsPerBlock - 1) / rowsPerBlock;
    // The rows ahead of a block that hold its 32 KiB dictionary.
    const std::uint32_t dictionaryRows = std::uint32_t((32 * 1024 + rowBytes - 1) / rowBytes);

    auto block = [&](std::size_t index, std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& before) {
        const std::uint32_t first = std::uint32_t(index) * rowsPerBlock;
        const std::uint32_t count = std::min(rowsPerBlock, source.height - first);
        // Block 0 has no rows above it, so it gets no dictionary; later blocks get at most
        // dictionaryRows.
        const std::uint32_t back = std::min(first, dictionaryRows);
        if (back > 0) appendFilteredRows(source, first - back, back, before);
        appendFilteredRows(source, first, count, data);
    };

    // IDAT's length is known only at the end: a placeholder now, patched then.
    const off_t start = ftello(file);
    if (start < 0) throw IOError(std::string("seek failed: ") + std::strerror(errno));
    std::uint8_t head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    put(file, head, 8);
    // The PNG CRC covers the type and body but not the length, so it can start before the length
    // is known.
    std::uint32_t crc = std::uint32_t(crc32(0, head + 4, 4));
    std::uint64_t length = 0;
    auto sink = [&](const std::uint8_t* bytes, std::size_t size) {
        put(file, bytes, size);
        crc = std::uint32_t(crc32_z(crc, bytes, size));
        length += size;
    };
    BlocksWritten written;
    if (progress)
        written = [&](std::size_t blocks) {
            // Rows, not blocks, capped at height because the last block may be short.
            progress(std::min<std::uint64_t>(std::uint64_t(blocks) * rowsPerBlock, source.height), source.height);
        };
    parallelDeflate(blockCount, block, sink, settings, threads == 0 ? availableThreads() : threads, written);

    // PNG chunk lengths may not exceed 2^31 - 1.
    if (length > 0x7FFFFFFF) throw PNGError("compressed image data too large for one IDAT chunk");
    std::uint8_t bytes[4];
    putBe32(bytes, crc);
    put(file, bytes, 4);
    // Remembered so writing resumes after the CRC once the length is patched.
    const off_t end = ftello(file);
    putBe32(bytes, std::uint32_t(length));
    if (end < 0 || fseeko(file, start, SEEK_SET) != 0)
        throw IOError(std::string("seek failed: ") + std::strerror(errno));
    put(file, bytes, 4);
    if (fseeko(file, end, SEEK_SET) != 0) throw IOError(std::string("seek failed: ") + std::strerror(errno));

    // IEND has an empty body; the last four bytes are its fixed CRC.
    const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    put(file, iend, 12);
}

}  // namespace stegdrop::png
