#include "pixels.h"

#include <algorithm>
#include <cstring>

namespace Norvo::OFX {
namespace {

int64_t width(const OfxRectI& r) { return int64_t(r.x2) - r.x1; }
int64_t height(const OfxRectI& r) { return int64_t(r.y2) - r.y1; }

unsigned char* pixelAt(const HostImage& image, int x, int y)
{
    const int64_t channels = image.hasAlpha ? 4 : 3;
    return static_cast<unsigned char*>(image.data) + (int64_t(y) - image.bounds.y1) * image.rowBytes +
           (int64_t(x) - image.bounds.x1) * channels * image.depth;
}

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

// One host row segment into bridge pixels.
template <typename T>
void packRow(const unsigned char* in, int count, bool hasAlpha, unsigned char* out)
{
    const int channels = hasAlpha ? 4 : 3;
    constexpr int size = sizeof(T);
    for (int c = 0; c < count; ++c, in += channels * size, out += 4) {
        out[0] = hasAlpha ? toByte(load<T>(in + 3 * size)) : 255;
        out[1] = toByte(load<T>(in));
        out[2] = toByte(load<T>(in + size));
        out[3] = toByte(load<T>(in + 2 * size));
    }
}

template <typename T>
void unpackRow(const unsigned char* in, int count, bool hasAlpha, unsigned char* out)
{
    const int channels = hasAlpha ? 4 : 3;
    constexpr int size = sizeof(T);
    for (int c = 0; c < count; ++c, in += 4, out += channels * size) {
        store(out, fromByte<T>(in[1]));
        store(out + size, fromByte<T>(in[2]));
        store(out + 2 * size, fromByte<T>(in[3]));
        if (hasAlpha)
            store(out + 3 * size, fromByte<T>(in[0]));
    }
}

template <typename T>
void pack(const HostImage& source, const OfxRectI& window, unsigned char* frame)
{
    const int64_t w = width(window);
    const int64_t h = height(window);
    const auto inside = intersect(window, source.bounds);
    for (int64_t r = 0; r < h; ++r) {
        unsigned char* out = frame + r * w * 4;
        const int y = static_cast<int>(window.y1 + (h - 1 - r));
        if (!inside || y < inside->y1 || y >= inside->y2) {
            std::memset(out, 0, static_cast<std::size_t>(w * 4));
            continue;
        }
        const int64_t before = inside->x1 - window.x1;
        const int64_t count = width(*inside);
        std::memset(out, 0, static_cast<std::size_t>(before * 4));
        packRow<T>(pixelAt(source, inside->x1, y), static_cast<int>(count),
                source.hasAlpha, out + before * 4);
        std::memset(out + (before + count) * 4, 0, static_cast<std::size_t>((w - before - count) * 4));
    }
}

template <typename T>
void unpack(const HostImage& output, const OfxRectI& window, const unsigned char* frame)
{
    const int64_t w = width(window);
    const int64_t h = height(window);
    for (int64_t r = 0; r < h; ++r) {
        const int y = static_cast<int>(window.y1 + (h - 1 - r));
        unpackRow<T>(frame + r * w * 4, static_cast<int>(w), output.hasAlpha, pixelAt(output, window.x1, y));
    }
}

} // namespace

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
    const int64_t rowLength = w * (image.hasAlpha ? 4 : 3) * image.depth;
    const int64_t stride = image.rowBytes < 0 ? -image.rowBytes : image.rowBytes;
    return image.data && (h == 1 || stride >= rowLength);
}

std::optional<OfxRectI> intersect(const OfxRectI& a, const OfxRectI& b)
{
    const OfxRectI r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    if (r.x1 >= r.x2 || r.y1 >= r.y2)
        return std::nullopt;
    return r;
}

bool hostToFrame(const HostImage& source, const OfxRectI& window, unsigned char* frame)
{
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
