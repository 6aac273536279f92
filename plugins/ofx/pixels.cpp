/*
 * Converts pixels between a host image and the bridge's frame in both directions. hostToFrame and
 * frameToHost choose the channel type from the image's depth, and pack and unpack then choose RGB
 * or RGBA. forEachRow hands bands of bridge rows to the jobs pool, and each row goes through
 * packRow or unpackRow. Those run a four-pixel SSE2 loop where one exists, then a scalar loop that
 * gives the same bytes. Packing zero-fills the parts of the window outside the source, while
 * unpacking needs the window to lie inside the output's bounds.
 */
#include "pixels.h"

#include "kernel/jobs_pool.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

namespace Norvo::OFX {
namespace {

// Subtracting in 64 bits keeps x2 - x1 from overflowing int even when the rectangle spans the full
// int range.
int64_t width(const OfxRectI& r) { return int64_t(r.x2) - r.x1; }
int64_t height(const OfxRectI& r) { return int64_t(r.y2) - r.y1; }

// The fewest pixels a pool thread converts: a small window is converted on
// the calling thread alone.
constexpr int64_t kPixelsPerThread = 32768;

// The offset is counted from data, which points at (bounds.x1, bounds.y1). A negative rowBytes
// therefore moves backwards in memory as y grows. Example: an RGBA float image with bounds.x1 = 10
// and x = 12 starts 2 * 4 * 4 = 32 bytes into its row.
unsigned char* pixelAt(const HostImage& image, int x, int y)
{
    const int64_t channels = image.hasAlpha ? 4 : 3;
    return static_cast<unsigned char*>(image.data) + (int64_t(y) - image.bounds.y1) * image.rowBytes +
           (int64_t(x) - image.bounds.x1) * channels * image.depth;
}

// The primary templates have no definition, so only the three specialised channel types can be
// converted; each one maps to a channel function of pixels.h.
template <typename T>
unsigned char toByte(T v);
template <>
unsigned char toByte(unsigned char v) { return v; }
template <>
unsigned char toByte(uint16_t v) { return byteFromShort(v); }
template <>
unsigned char toByte(float v) { return byteFromFloat(v); }

template <typename T>
T fromByte(unsigned char v);
template <>
unsigned char fromByte(unsigned char v) { return v; }
template <>
uint16_t fromByte(unsigned char v) { return shortFromByte(v); }
template <>
float fromByte(unsigned char v) { return floatFromByte(v); }

// Host channels are read and written through memcpy: a host's row stride
// need not keep 16-bit or float channels aligned.
template <typename T>
T load(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// ---- four pixels at a time ----------------------------------------------------
// Each returns how many of `count` pixels it converted (a multiple of four);
// the channel functions of pixels.h convert the rest, and give the same
// bytes and floats.

// Four pixels' bytes turned one place within each pixel: the host's red,
// green, blue, alpha become the bridge's alpha, red, green, blue (pack), or
// back (unpack).
__m128i toBridgeOrder(__m128i rgba) { return _mm_or_si128(_mm_slli_epi32(rgba, 8), _mm_srli_epi32(rgba, 24)); }
// On little-endian x86 the host bytes R,G,B,A read as the lane value A<<24|B<<16|G<<8|R. Shifting
// left 8 and ORing in the value shifted right 24 gives memory bytes A,R,G,B. This function undoes
// that rotation.
__m128i toHostOrder(__m128i argb) { return _mm_or_si128(_mm_srli_epi32(argb, 8), _mm_slli_epi32(argb, 24)); }

int64_t packBytesRgba(const unsigned char* in, int64_t count, unsigned char* out)
{
    // Rounds count down to a multiple of four, so 13 becomes 12. Each 16-byte load is four RGBA
    // byte pixels, and the scalar loop of packRow handles the leftover one.
    const int64_t blocks = count & ~int64_t(3);
    for (int64_t c = 0; c < blocks; c += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), toBridgeOrder(v));
    }
    return blocks;
}

int64_t unpackBytesRgba(const unsigned char* in, int64_t count, unsigned char* out)
{
    const int64_t blocks = count & ~int64_t(3);
    for (int64_t c = 0; c < blocks; c += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), toHostOrder(v));
    }
    return blocks;
}

// One host pixel of floats as the four lanes red, green, blue, alpha (an
// opaque 1 without an alpha channel), held to 0..1 (NaN gives 0), times 255
// plus a half, truncated: byteFromFloat lane by lane.
template <bool Alpha>
__m128i floatPixelToInts(const unsigned char* in)
{
    // The lanes start at 1.0 so that a 12-byte RGB copy leaves the alpha lane opaque.
    __m128 v = _mm_set1_ps(1.0f);
    std::memcpy(&v, in, Alpha ? 16 : 12);
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f)); // max gives 0 for NaN
    // The conversion truncates, so adding a half rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
}

template <bool Alpha>
int64_t packFloats(const unsigned char* in, int64_t count, unsigned char* out)
{
    // step is the bytes per host pixel, 16 for RGBA floats and 12 for RGB.
    constexpr int64_t step = (Alpha ? 4 : 3) * 4;
    const int64_t blocks = count & ~int64_t(3);
    for (int64_t c = 0; c < blocks; c += 4, in += 4 * step) {
        // Values are already in 0..255, so the signed 16-bit saturation and then the unsigned byte
        // saturation keep them exact. The result is four pixels' R,G,B,A bytes in order.
        const __m128i low = _mm_packs_epi32(floatPixelToInts<Alpha>(in), floatPixelToInts<Alpha>(in + step));
        const __m128i high =
            _mm_packs_epi32(floatPixelToInts<Alpha>(in + 2 * step), floatPixelToInts<Alpha>(in + 3 * step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), toBridgeOrder(_mm_packus_epi16(low, high)));
    }
    return blocks;
}

// One bridge pixel's channels, as widened lanes red, green, blue, alpha,
// divided by 255 in single precision: floatFromByte lane by lane.
template <bool Alpha>
void storeFloatPixel(__m128i rgba32, unsigned char* out)
{
    const __m128 v = _mm_div_ps(_mm_cvtepi32_ps(rgba32), _mm_set1_ps(255.0f));
    std::memcpy(out, &v, Alpha ? 16 : 12);
}

template <bool Alpha>
int64_t unpackFloats(const unsigned char* in, int64_t count, unsigned char* out)
{
    constexpr int64_t step = (Alpha ? 4 : 3) * 4;
    // Unpacking against zero widens the bytes to 16 bits and then to 32 bits without a sign.
    const __m128i zero = _mm_setzero_si128();
    const int64_t blocks = count & ~int64_t(3);
    for (int64_t c = 0; c < blocks; c += 4, out += 4 * step) {
        // The rotation is undone first, so each pixel's lanes come out red, green, blue, alpha for
        // storeFloatPixel.
        const __m128i rgba = toHostOrder(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * c)));
        const __m128i low = _mm_unpacklo_epi8(rgba, zero);
        const __m128i high = _mm_unpackhi_epi8(rgba, zero);
        // The low half holds pixels 0 and 1, and the high half holds pixels 2 and 3.
        storeFloatPixel<Alpha>(_mm_unpacklo_epi16(low, zero), out);
        storeFloatPixel<Alpha>(_mm_unpackhi_epi16(low, zero), out + step);
        storeFloatPixel<Alpha>(_mm_unpacklo_epi16(high, zero), out + 2 * step);
        storeFloatPixel<Alpha>(_mm_unpackhi_epi16(high, zero), out + 3 * step);
    }
    return blocks;
}

// ---- rows -----------------------------------------------------------------------

// One host row segment into bridge pixels.
template <typename T, bool Alpha>
void packRow(const unsigned char* in, int64_t count, unsigned char* out)
{
    constexpr int64_t size = sizeof(T);
    constexpr int64_t step = (Alpha ? 4 : 3) * size;
    int64_t c = 0;
    if constexpr (std::is_same_v<T, float>)
        c = packFloats<Alpha>(in, count, out);
    else if constexpr (std::is_same_v<T, unsigned char> && Alpha)
        c = packBytesRgba(in, count, out);
    // The scalar loop resumes at pixel c, after the pixels the block loop converted. For 16-bit
    // channels there is no block path, so every pixel goes through here.
    for (in += c * step, out += c * 4; c < count; ++c, in += step, out += 4) {
        // Bridge byte 0 is alpha. A host image without alpha gives an opaque 255.
        out[0] = Alpha ? toByte(load<T>(in + 3 * size)) : 255;
        out[1] = toByte(load<T>(in));
        out[2] = toByte(load<T>(in + size));
        out[3] = toByte(load<T>(in + 2 * size));
    }
}

template <typename T, bool Alpha>
void unpackRow(const unsigned char* in, int64_t count, unsigned char* out)
{
    constexpr int64_t size = sizeof(T);
    constexpr int64_t step = (Alpha ? 4 : 3) * size;
    int64_t c = 0;
    if constexpr (std::is_same_v<T, float>)
        c = unpackFloats<Alpha>(in, count, out);
    else if constexpr (std::is_same_v<T, unsigned char> && Alpha)
        c = unpackBytesRgba(in, count, out);
    for (in += c * 4, out += c * step; c < count; ++c, in += 4, out += step) {
        store(out, fromByte<T>(in[1]));
        store(out + size, fromByte<T>(in[2]));
        store(out + 2 * size, fromByte<T>(in[3]));
        // The fourth channel is written only when the host pixel has one; an RGB pixel's step is
        // three channels wide.
        if (Alpha)
            store(out + 3 * size, fromByte<T>(in[0]));
    }
}

// Runs `row(r)` for bridge rows 0 .. h - 1 of a window w pixels wide, in
// bands of rows on the worker pool.
template <typename Row>
void forEachRow(int64_t w, int64_t h, const Row& row)
{
    // Each band gets enough rows to reach kPixelsPerThread pixels. At w = 1920 that is 32768 /
    // 1920 = 17 rows, and a window 32768 or more pixels wide gets one row per band.
    const auto minRows = static_cast<unsigned>(std::max<int64_t>(1, kPixelsPerThread / std::max<int64_t>(w, 1)));
    JobsPool::parallelFor(
        0, static_cast<unsigned>(h),
        [&row](unsigned first, unsigned last) {
            for (unsigned r = first; r < last; ++r)
                row(int64_t(r));
        },
        minRows, 0);
}

template <typename T, bool Alpha>
void pack(const HostImage& source, const OfxRectI& window, unsigned char* frame)
{
    const int64_t w = width(window);
    const int64_t h = height(window);
    const auto inside = intersect(window, source.bounds);
    forEachRow(w, h, [&](int64_t r) {
        unsigned char* out = frame + r * w * 4;
        // Bridge rows run top-down and host rows bottom-up, so r = 0 is host row window.y2 - 1.
        const int y = static_cast<int>(window.y1 + (h - 1 - r));
        // Rows with no overlap with the source, or outside its rows, become transparent black
        // without reading the source.
        if (!inside || y < inside->y1 || y >= inside->y2) {
            std::memset(out, 0, static_cast<std::size_t>(w * 4));
            return;
        }
        // Example: window.x1 = 0 and inside->x1 = 5 give 5 zeroed pixels on the left. The pixels
        // after before + count are zeroed below.
        const int64_t before = inside->x1 - window.x1;
        const int64_t count = width(*inside);
        std::memset(out, 0, static_cast<std::size_t>(before * 4));
        packRow<T, Alpha>(pixelAt(source, inside->x1, y), count, out + before * 4);
        std::memset(out + (before + count) * 4, 0, static_cast<std::size_t>((w - before - count) * 4));
    });
}

template <typename T, bool Alpha>
void unpack(const HostImage& output, const OfxRectI& window, const unsigned char* frame)
{
    const int64_t w = width(window);
    const int64_t h = height(window);
    forEachRow(w, h, [&](int64_t r) {
        const int y = static_cast<int>(window.y1 + (h - 1 - r));
        // Every row is written at full window width from window.x1; frameToHost has already
        // checked that the window lies inside the output's bounds.
        unpackRow<T, Alpha>(frame + r * w * 4, w, pixelAt(output, window.x1, y));
    });
}

template <typename T>
void pack(const HostImage& source, const OfxRectI& window, unsigned char* frame)
{
    // Alpha is chosen once per image, so the row loops carry no per-pixel branch on it.
    if (source.hasAlpha)
        pack<T, true>(source, window, frame);
    else
        pack<T, false>(source, window, frame);
}

template <typename T>
void unpack(const HostImage& output, const OfxRectI& window, const unsigned char* frame)
{
    if (output.hasAlpha)
        unpack<T, true>(output, window, frame);
    else
        unpack<T, false>(output, window, frame);
}

} // namespace

// The codes are bytes per channel, the values HostImage::depth and the switches below expect.
int depthCode(const char* depth)
{
    if (std::strcmp(depth, Api::BitDepthByte) == 0)
        return 1;
    if (std::strcmp(depth, Api::BitDepthShort) == 0)
        return 2;
    if (std::strcmp(depth, Api::BitDepthFloat) == 0)
        return 4;
    return 0;
}

bool addressable(const HostImage& image)
{
    if (image.depth != 1 && image.depth != 2 && image.depth != 4)
        return false;
    const int64_t w = width(image.bounds);
    const int64_t h = height(image.bounds);
    if (w <= 0 || h <= 0)
        return true; // holds no pixel; nothing is ever addressed
    // The absolute stride is compared because rowBytes may be negative. A single row never uses
    // the stride, so any stride passes when h is 1.
    const int64_t rowLength = w * (image.hasAlpha ? 4 : 3) * image.depth;
    const int64_t stride = image.rowBytes < 0 ? -image.rowBytes : image.rowBytes;
    return image.data && (h == 1 || stride >= rowLength);
}

std::optional<OfxRectI> intersect(const OfxRectI& a, const OfxRectI& b)
{
    // Example: (0,0,10,10) and (5,5,20,20) give (5,5,10,10). Touching edges give an empty result
    // and so nullopt.
    const OfxRectI r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    if (r.x1 >= r.x2 || r.y1 >= r.y2)
        return std::nullopt;
    return r;
}

bool hostToFrame(const HostImage& source, const OfxRectI& window, unsigned char* frame)
{
    // An empty window succeeds and writes nothing.
    if (width(window) <= 0 || height(window) <= 0)
        return true;
    switch (source.depth) {
    case 1: pack<unsigned char>(source, window, frame); return true;
    case 2: pack<uint16_t>(source, window, frame); return true;
    case 4: pack<float>(source, window, frame); return true;
    default: return false;
    }
}

bool frameToHost(const HostImage& output, const OfxRectI& window, const unsigned char* frame)
{
    if (width(window) <= 0 || height(window) <= 0)
        return true;
    const auto inside = intersect(window, output.bounds);
    // The window must equal its own intersection with the bounds, which means it lies wholly
    // inside them; the four coordinates are compared as bytes.
    if (!inside || std::memcmp(&*inside, &window, sizeof window) != 0)
        return false;
    switch (output.depth) {
    case 1: unpack<unsigned char>(output, window, frame); return true;
    case 2: unpack<uint16_t>(output, window, frame); return true;
    case 4: unpack<float>(output, window, frame); return true;
    default: return false;
    }
}

} // namespace Norvo::OFX
