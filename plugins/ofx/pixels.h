#pragma once
// Pixels between a host image and the bridge's frame: host rows run bottom-up
// through a signed row stride, bridge rows top-down packed as alpha, red,
// green, blue bytes.

#include "plugins/ofx/ofx_api.h"

#include <cstdint>
#include <optional>

namespace Norvo::OFX {

// A host image as its properties describe it.
struct HostImage {
    void* data = nullptr;   // the pixel at (bounds.x1, bounds.y1)
    int64_t rowBytes = 0;   // from one row to the next one up; may be negative
    OfxRectI bounds{0, 0, 0, 0};
    int depth = 0;          // bytes per channel: 1, 2 or 4 (float)
    bool hasAlpha = false;  // RGBA, else RGB
};

// Bytes per channel of a depth text, 0 for an unknown one.
int depthCode(const char* depth);
// Whether the image can be addressed: a known depth, a data pointer for a
// non-empty bounds, and rows at least as long as a row of pixels.
bool addressable(const HostImage& image);

// The part of `a` that lies inside `b`; nothing when they do not overlap.
std::optional<OfxRectI> intersect(const OfxRectI& a, const OfxRectI& b);

// Packs `window` of `source` into bridge rows (window width × 4 bytes each).
// Pixels of the window outside the source's bounds become transparent black;
// nothing outside the source's bounds is read. False for an unknown depth.
bool hostToFrame(const HostImage& source, const OfxRectI& window, unsigned char* frame);
// Writes bridge rows into `window` of `output`, which must lie inside its
// bounds. False for an unknown depth or a window outside the bounds.
bool frameToHost(const HostImage& output, const OfxRectI& window, const unsigned char* frame);

// The conversions of one channel value.
inline unsigned char byteFromShort(uint16_t v) { return static_cast<unsigned char>((v * 255u + 32768u) / 65535u); }
inline uint16_t shortFromByte(unsigned char v) { return static_cast<uint16_t>((v * 65535u + 128u) / 255u); }
// Clamped in float before the conversion: NaN and values not above 0 give 0,
// values from 1 up (infinity too) give 255.
inline unsigned char byteFromFloat(float v)
{
    v = v > 0.0f ? v : 0.0f; // NaN too
    v = v < 1.0f ? v : 1.0f;
    return static_cast<unsigned char>(static_cast<int>(v * 255.0f + 0.5f));
}
inline float floatFromByte(unsigned char v) { return v / 255.0f; }

} // namespace Norvo::OFX
