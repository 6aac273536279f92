#pragma once
// Everything one artistic frame works on, owned in one place: the frame and
// working sizes and the planes of every stage up to "out".

#include "engine/common/planes.h"

#include <cstddef>
#include <cstdint>

namespace Norvo::Detail {

// The sizes of one frame's drawing.
struct ArtisticSizes {
    int w = 0, h = 0;    // the frame
    int ws = 0, hs = 0;  // the working image
    float s = 1.0f;      // working-size divisor
    bool scaled = false; // s differs from 1: the working image is not the frame

    std::size_t framePixels() const { return std::size_t(w) * std::size_t(h); }
    std::size_t workingPixels() const { return std::size_t(ws) * std::size_t(hs); }
};

// The frame and working sizes for a divisor: a working side is never larger
// than the frame's.
ArtisticSizes artisticSizes(int width, int height, float simplicity);

// The planes, all zero when made (on all workers at once). Colour planes
// hold float triples blue, green, red; frame planes cover w x h pixels,
// working planes ws x hs. Where the working image is the frame, `work` is
// `smoothed` and `workCanvas` is `canvas`. The pointers are views; the
// object owns the memory and frees it on every path.
class ArtisticPlanes {
public:
    explicit ArtisticPlanes(const ArtisticSizes& sizes);
    ArtisticPlanes(const ArtisticPlanes&) = delete;
    ArtisticPlanes& operator=(const ArtisticPlanes&) = delete;

    float* smoothed = nullptr;   // F: the smoothed frame, 0..255
    float* work = nullptr;       // W: the working image, 0..1 from "lum" on
    float* canvas = nullptr;     // O: the frame-size canvas; integer scratch of "transcat"
    float* workCanvas = nullptr; // Ow: the working canvas; scratch of "blur" and "grads"
    float* lum = nullptr;        // Lum: lightness of the working image
    float* gradX = nullptr;      // GX, GY: its derivatives
    float* gradY = nullptr;
    float* scratch = nullptr;    // T
    float* angles = nullptr;     // Ang: a stroke angle per entry of `order`
    int32_t* order = nullptr;    // Idx: the working pixels in shuffled order
    uint8_t* mask = nullptr;     // Mask: edge, plain or no stroke, per working pixel

    // Frees F once the working image holds all that is needed of it (a
    // scaled frame only; otherwise F is the working image).
    void releaseSmoothed();
    // Frees every plane: only the frames are needed after "out".
    void release();

private:
    Plane<float> smoothed_, work_, canvas_, workCanvas_, lum_, gradX_, gradY_, scratch_, angles_;
    Plane<int32_t> order_;
    Plane<uint8_t> mask_;
};

} // namespace Norvo::Detail
