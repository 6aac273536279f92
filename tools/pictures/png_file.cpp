#include "tools/pictures/png_file.h"

#include "engine/common/planes.h"
#include "kernel/jobs_pool.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Norvo::Pictures::Detail {
namespace {

// ---- reading ----------------------------------------------------------------------

struct MemoryReader {
    ByteView file;
    std::size_t at;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->file.size() - reader->at)
        png_error(png, "file ends early");
    std::memcpy(out, reader->file.data() + reader->at, length);
    reader->at += length;
}

void ignoreWarning(png_structp, png_const_charp) {}

// Back to the setjmp of readHead or readImage, with libpng's reason kept in
// the string the error pointer names; the caller reports the failure.
[[noreturn]] void leaveOnError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
    png_longjmp(png, 1);
}

// libpng leaves by longjmp on an error: nothing in these two owns anything,
// the caller does. Each returns false on an error.

// Reads the header and sets up the steps to the frame layout; the size is
// left in `width` and `height`.
bool readHead(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    if (*width == 0 || *height == 0 || *width > 1u << 16 || *height > 1u << 16)
        return false;
    const int colour = png_get_color_type(png, info);
    // The same steps Qt takes, without gamma correction: 8 bits per
    // channel, palettes and grey expanded, alpha first.
    png_set_scale_16(png);
    png_set_expand(png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_swap_alpha(png);
    else
        png_set_add_alpha(png, 0xff, PNG_FILLER_BEFORE);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == std::size_t(*width) * 4;
}

bool readImage(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

// ---- writing -----------------------------------------------------------------------

// Bands short enough that every core gets several of a 1080-row picture:
// each starts with an empty history, which costs almost nothing at this
// length.
constexpr int kBandRows = 16;

// One band of rows, filtered and deflated as a part of one zlib stream: a
// raw deflate stream that ends on a byte boundary (the last band ends the
// stream), with its own Adler-32 to combine. Its deflate data lies in the
// memory all bands share.
struct Band {
    unsigned char* deflated = nullptr;
    std::size_t room = 0;
    std::size_t size = 0;
    uLong adler = 1;
    std::size_t rawLength = 0;
    uLong crc = 0; // of the deflate data
};

// zlib's bound of deflated data for its default window and memory (the
// bands' settings), and room for the marker that ends a band on a byte
// boundary.
std::size_t deflatedRoom(std::size_t rawLength) { return compressBound(uLong(rawLength)) + 64; }

// The zlib state of one worker, kept over its bands.
struct Deflater {
    z_stream z{};
    Deflater()
    {
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("cannot start zlib");
    }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

void deflateBand(Deflater& deflater, const unsigned char* pixels, int width, int rowBytes, int channels, int begin,
                 int end, bool last, Band& band)
{
    z_stream& z = deflater.z;
    if (deflateReset(&z) != Z_OK)
        throw std::runtime_error("cannot start zlib");
    const std::size_t lineLength = 1 + std::size_t(width) * std::size_t(channels);
    z.next_out = band.deflated;
    z.avail_out = uInt(band.room);

    std::vector<unsigned char> line(lineLength), current(lineLength), previous(lineLength, 0);
    if (begin > 0) {
        const unsigned char* in = pixels + std::ptrdiff_t(begin - 1) * rowBytes;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                previous[1 + std::size_t(x) * channels + c] = in[4 * x + (channels == 4 ? (c + 1) % 4 : c + 1)];
    }
    int status = Z_OK;
    for (int y = begin; y < end && status == Z_OK; ++y) {
        const unsigned char* in = pixels + std::ptrdiff_t(y) * rowBytes;
        unsigned char* cur = current.data() + 1;
        if (channels == 4) {
            for (int x = 0; x < width; ++x, cur += 4, in += 4) {
                cur[0] = in[1];
                cur[1] = in[2];
                cur[2] = in[3];
                cur[3] = in[0];
            }
        } else {
            for (int x = 0; x < width; ++x, cur += 3, in += 4) {
                cur[0] = in[1];
                cur[1] = in[2];
                cur[2] = in[3];
            }
        }
        line[0] = 2; // the "up" filter: the difference to the row above
        for (std::size_t i = 1; i < lineLength; ++i)
            line[i] = static_cast<unsigned char>(current[i] - previous[i]);
        std::swap(current, previous);
        band.adler = adler32(band.adler, line.data(), uInt(lineLength));
        z.next_in = line.data();
        z.avail_in = uInt(lineLength);
        status = deflate(&z, y + 1 < end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
        if (status == Z_STREAM_END || (status == Z_OK && z.avail_in == 0 && z.avail_out > 0))
            status = Z_OK;
        else
            status = Z_BUF_ERROR;
    }
    if (status != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");
    band.size = band.room - z.avail_out;
    band.crc = crc32_z(0, band.deflated, band.size);
}

void putBigEndian(std::vector<unsigned char>& out, uint32_t v)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

void putChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, std::size_t length)
{
    putBigEndian(out, uint32_t(length));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (length)
        out.insert(out.end(), data, data + length);
    putBigEndian(out, uint32_t(crc32_z(0, out.data() + start, out.size() - start)));
}

bool everyPixelOpaque(const unsigned char* pixels, int width, int height, int rowBytes)
{
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + std::ptrdiff_t(y) * rowBytes;
        for (int x = 0; x < width; ++x)
            if (row[4 * x] != 255)
                return false;
    }
    return true;
}

} // namespace

bool looksLikePng(ByteView file)
{
    return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

std::optional<std::pair<int, int>> pngSize(ByteView head)
{
    // The signature, then the IHDR chunk: length, type, width, height.
    static const unsigned char ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (head.size() < kPngHeadBytes || !looksLikePng(head) || !std::equal(ihdr, ihdr + 8, head.data() + 8))
        return std::nullopt;
    const png_uint_32 width = png_get_uint_32(head.data() + 16), height = png_get_uint_32(head.data() + 20);
    if (width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
        return std::nullopt;
    return std::pair<int, int>(int(width), int(height));
}

void decodePng(ByteView file, const PixelRoom& room)
{
    ReadStruct read;
    std::string why = "not a readable PNG file";
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, leaveOnError, ignoreWarning);
    read.info = read.png ? png_create_info_struct(read.png) : nullptr;
    if (!read.info)
        throw std::runtime_error("cannot start libpng");
    MemoryReader reader{file, 0};
    png_set_read_fn(read.png, &reader, readFromMemory);
    png_uint_32 width = 0, height = 0;
    if (!readHead(read.png, read.info, &width, &height))
        throw std::runtime_error(why);
    unsigned char* pixels = room(int(width), int(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + std::size_t(y) * width * 4;
    if (!readImage(read.png, rows.data()))
        throw std::runtime_error(why);
}

FilePieces encodePng(const unsigned char* pixels, int width, int height, int rowBytes)
{
    if (width <= 0 || height <= 0)
        throw std::runtime_error("cannot write an empty picture");
    const int channels = everyPixelOpaque(pixels, width, height, rowBytes) ? 3 : 4;
    const int bandCount = (height + kBandRows - 1) / kBandRows;
    std::vector<Band> bands(static_cast<std::size_t>(bandCount));
    FilePieces file;
    // The bands' deflate data in one piece of memory, on large pages: fresh
    // memory in small pages would cost a fault per 4 KiB.
    const std::size_t lineLength = 1 + std::size_t(width) * std::size_t(channels);
    std::size_t room = 0;
    for (int b = 0; b < bandCount; ++b) {
        bands[b].rawLength = lineLength * std::size_t(std::min(height, (b + 1) * kBandRows) - b * kBandRows);
        bands[b].room = deflatedRoom(bands[b].rawLength);
        room += bands[b].room;
    }
    file.memory = Norvo::Detail::newPlane<unsigned char>(room);
    room = 0;
    for (Band& band : bands) {
        band.deflated = file.memory.get() + room;
        room += band.room;
    }
    JobsPool::parallelFor(
        0, unsigned(bandCount),
        [&](unsigned first, unsigned past) {
            Deflater deflater;
            for (unsigned b = first; b < past; ++b)
                deflateBand(deflater, pixels, width, rowBytes, channels, int(b) * kBandRows,
                            std::min(height, int(b + 1) * kBandRows), int(b) + 1 == bandCount, bands[b]);
        },
        1, 0);

    std::vector<unsigned char>& start = file.head;
    start = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> head;
    putBigEndian(head, uint32_t(width));
    putBigEndian(head, uint32_t(height));
    head.insert(head.end(), {8, static_cast<unsigned char>(channels == 4 ? 6 : 2), 0, 0, 0});
    putChunk(start, "IHDR", head.data(), head.size());

    // One IDAT chunk holding one zlib stream over all bands: its header, the
    // bands' deflate data in order (pieces of their own, not copied), the
    // Adler-32 of everything. The chunk's CRC is combined from the bands'.
    const unsigned char zlibHead[] = {0x78, 0x01};
    std::size_t length = sizeof zlibHead + 4;
    for (const Band& band : bands)
        length += band.size;
    putBigEndian(start, uint32_t(length));
    const std::size_t typeAt = start.size();
    start.insert(start.end(), {'I', 'D', 'A', 'T', zlibHead[0], zlibHead[1]});
    uLong crc = crc32_z(0, start.data() + typeAt, start.size() - typeAt);
    uLong adler = 1;
    file.pieces.reserve(bands.size() + 2);
    file.pieces.emplace_back(start);
    for (const Band& band : bands) {
        crc = crc32_combine(crc, band.crc, z_off_t(band.size));
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawLength));
        file.pieces.emplace_back(band.deflated, band.size);
    }
    std::vector<unsigned char>& end = file.tail;
    putBigEndian(end, uint32_t(adler));
    crc = crc32_z(crc, end.data(), end.size());
    putBigEndian(end, uint32_t(crc));
    putChunk(end, "IEND", nullptr, 0);
    file.pieces.emplace_back(end);
    return file;
}

} // namespace Norvo::Pictures::Detail
