#pragma once
// Comparing drawings by their tones: frames in the bridge's pixel layout
// (four bytes a pixel, byte 0 alpha, rows packed).

#include <cmath>
#include <cstddef>

namespace Norvo::Test {

// The mean difference of the colour channels of two w x h frames after
// averaging blocks of block x block pixels: strokes placed a little
// differently cancel out, the tones of the picture do not.
inline double toneDifference(const unsigned char* a, const unsigned char* b, int w, int h, int block)
{
    double sum = 0;
    int n = 0;
    for (int by = 0; by + block <= h; by += block)
        for (int bx = 0; bx + block <= w; bx += block)
            for (int c = 1; c < 4; ++c) {
                double sa = 0, sb = 0;
                for (int y = by; y < by + block; ++y)
                    for (int x = bx; x < bx + block; ++x) {
                        sa += a[4 * (std::size_t(y) * w + x) + c];
                        sb += b[4 * (std::size_t(y) * w + x) + c];
                    }
                sum += std::abs(sa - sb) / (block * block);
                ++n;
            }
    return n ? sum / n : 0.0;
}

// The number of bytes in which two buffers of `bytes` bytes differ.
inline int differingBytes(const unsigned char* a, const unsigned char* b, std::size_t bytes)
{
    int n = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        n += a[i] != b[i];
    return n;
}

// The mean difference of the colour channels, pixel by pixel.
inline double meanDifference(const unsigned char* a, const unsigned char* b, std::size_t bytes)
{
    double sum = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        if (i % 4 != 0)
            sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(bytes / 4 * 3);
}

} // namespace Norvo::Test
