#pragma once
// Images a test hands to the host: any depth and layout a host may use
// (8-bit, 16-bit or float; RGB or RGBA; padded rows; rows running either way
// in memory), surrounded by guard bytes that show a write outside the image.

#include "plugins/ofx/ofx_api.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Norvo::OfxTest {

struct TestImage {
    std::string depth;      // "OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"
    bool alpha = true;      // RGBA, else RGB
    OfxRectI bounds{0, 0, 0, 0};
    int64_t rowBytes = 0;   // negative: the lowest row comes last in memory
    std::vector<unsigned char> storage;
    std::size_t origin = 0; // offset of the pixel at (x1, y1)

    static constexpr std::size_t kGuard = 64;
    static constexpr unsigned char kGuardByte = 0xA5;

    // `pad` bytes after every row; `flipped` gives negative row bytes.
    static TestImage make(const std::string& depth, bool alpha, OfxRectI bounds, int pad = 0, bool flipped = false)
    {
        TestImage t;
        t.depth = depth;
        t.alpha = alpha;
        t.bounds = bounds;
        const int64_t w = bounds.x2 - bounds.x1;
        const int64_t h = bounds.y2 - bounds.y1;
        const int64_t stride = w * t.channels() * t.channelBytes() + pad;
        t.storage.assign(static_cast<std::size_t>(stride * h) + 2 * kGuard, kGuardByte);
        for (int64_t y = 0; y < h; ++y)
            std::memset(t.storage.data() + kGuard + y * stride, 0, static_cast<std::size_t>(stride - pad));
        t.rowBytes = flipped ? -stride : stride;
        t.origin = kGuard + static_cast<std::size_t>(flipped ? stride * (h - 1) : 0);
        return t;
    }

    int channels() const { return alpha ? 4 : 3; }
    int channelBytes() const
    {
        return depth == Norvo::OFX::Api::BitDepthByte ? 1 : depth == Norvo::OFX::Api::BitDepthShort ? 2 : 4;
    }
    void* data() { return storage.data() + origin; }
    unsigned char* pixel(int x, int y)
    {
        return storage.data() + origin + (int64_t(y) - bounds.y1) * rowBytes +
               (int64_t(x) - bounds.x1) * channels() * channelBytes();
    }
    // A channel in the image's own scale (0..255, 0..65535 or 0..1).
    double get(int x, int y, int c)
    {
        const unsigned char* p = pixel(x, y) + c * channelBytes();
        switch (channelBytes()) {
        case 1: return *p;
        case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        default: { float v; std::memcpy(&v, p, 4); return v; }
        }
    }
    void set(int x, int y, int c, double value)
    {
        unsigned char* p = pixel(x, y) + c * channelBytes();
        switch (channelBytes()) {
        case 1: *p = static_cast<unsigned char>(value); break;
        case 2: { const uint16_t v = static_cast<uint16_t>(value); std::memcpy(p, &v, 2); break; }
        default: { const float v = static_cast<float>(value); std::memcpy(p, &v, 4); break; }
        }
    }
    // Whether the guard bytes around the pixels and every row's padding are intact.
    bool guardsIntact() const
    {
        const int64_t w = bounds.x2 - bounds.x1;
        const int64_t h = bounds.y2 - bounds.y1;
        const int64_t stride = rowBytes < 0 ? -rowBytes : rowBytes;
        const int64_t used = w * channels() * channelBytes();
        for (std::size_t i = 0; i < storage.size(); ++i) {
            if (i >= kGuard && i < storage.size() - kGuard) {
                const int64_t offset = int64_t(i - kGuard) % (stride ? stride : 1);
                if (h > 0 && offset < used)
                    continue;
            }
            if (storage[i] != kGuardByte)
                return false;
        }
        return true;
    }
};

} // namespace Norvo::OfxTest
