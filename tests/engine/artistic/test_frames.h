#pragma once
// Frames for the engine tests and how to draw them.

#include "app/artistic/artistic_params.h"
#include "engine/artistic/filter_artistic.h"
#include "tests/support/watchdog.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace Norvo::Test {

// Four bytes per pixel (alpha, red, green, blue), rows rowBytes apart; the
// bytes past a row's pixels are padding.
struct Frame {
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    std::vector<unsigned char> bytes;

    Frame(int w, int h, int padding = 0, unsigned char fill = 0)
        : width(w), height(h), rowBytes(4 * w + padding),
          bytes(std::size_t(rowBytes) * std::size_t(h), fill)
    {
    }
    unsigned char* pixel(int x, int y) { return bytes.data() + std::size_t(y) * rowBytes + 4 * x; }
    const unsigned char* pixel(int x, int y) const
    {
        return bytes.data() + std::size_t(y) * rowBytes + 4 * x;
    }
};

// Colour ramps, a dark disc and a bright bar (hard edges), and an alpha that
// differs from pixel to pixel.
inline Frame sceneFrame(int w, int h, int padding = 0)
{
    Frame f(w, h, padding, 0xA5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = f.pixel(x, y);
            const int dx = x - w / 3, dy = y - h / 2;
            const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
            const bool bar = x > 2 * w / 3 && x < 2 * w / 3 + w / 8;
            p[0] = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
            p[1] = disc ? 30 : bar ? 250 : static_cast<unsigned char>(255 * x / w);
            p[2] = disc ? 20 : bar ? 240 : static_cast<unsigned char>(255 * y / h);
            p[3] = disc ? 60 : bar ? 200 : static_cast<unsigned char>(128 + 100 * ((x / 5 + y / 7) % 2));
        }
    return f;
}

// The parameter set's defaults, which a case changes where it needs.
inline ArtisticParamValues defaultValues() { return Artistic::artisticDefaults(); }

inline InklineArtistic_paramsCalc recordFor(const ArtisticParamValues& s, int w, int h)
{
    Detail::SampledFrame frame;
    frame.width = w;
    frame.height = h;
    return makeArtisticParamsCalc(s, frame);
}

// Draws `source` into a new frame of the same size (and padding, with the
// padding bytes set to `fill`).
inline Frame drawFrame(const Frame& source, const InklineArtistic_paramsCalc& p,
                       ArtisticReport* report = nullptr, int padding = -1, unsigned char fill = 0x5A)
{
    Frame out(source.width, source.height, padding < 0 ? source.rowBytes - 4 * source.width : padding, fill);
    EXPECT_TRUE(FilterArtistic({source.width, source.height}, source.bytes.data(), source.rowBytes,
                               out.bytes.data(), out.rowBytes, 0, p, nullptr, report));
    return out;
}

} // namespace Norvo::Test
