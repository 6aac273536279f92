#pragma once
// Everything one classic frame works on, owned in one place: the sizes, the
// planes of every stage and the seed list.

#include "engine/common/geometry.h"
#include "engine/common/planes.h"

#include <cstddef>
#include <cstdint>

namespace Norvo::Detail {

// The sizes of one frame's drawing.
struct ClassicSizes {
    int w = 0, h = 0;   // the frame
    int ws = 0, hs = 0; // the working image
    float s = 1.0f;     // working-size divisor
    bool scaled = false; // s differs from 1: the working image is not the frame

    std::size_t framePixels() const { return std::size_t(w) * std::size_t(h); }
    std::size_t workingPixels() const { return std::size_t(ws) * std::size_t(hs); }
};

// The frame and working sizes for a divisor: a working side is never larger
// than the frame's.
ClassicSizes classicSizes(int width, int height, float simplicity);

// One seed of the hatching: a working pixel and the stroke direction there,
// a vector of length 0.5.
struct Seed {
    int32_t index;
    float dx;
    float dy;
};

// The planes: the chroma planes zero when made, the others uninitialised
// (each stage writes a plane whole before it reads it). Frame planes hold
// w x h floats, working planes ws x hs; a plane of no pixels is null. Where
// the working image is the frame, `lum` is `red`, and the frame's paper is
// the sheet's paper. The pointers are views; the object owns the memory and
// frees it on every path.
class ClassicPlanes {
public:
    ClassicPlanes(const ClassicSizes& sizes, bool colored, std::size_t seedCount);
    ClassicPlanes(const ClassicPlanes&) = delete;
    ClassicPlanes& operator=(const ClassicPlanes&) = delete;

    // Frame planes: the source's red, green, blue, then Y, U, V.
    float* red = nullptr;
    float* green = nullptr;
    float* blue = nullptr;
    // Working planes.
    float* lum = nullptr;    // L: luminance at working size
    float* target = nullptr; // K: the smoothed luminance, then the tone target E
    float* paper = nullptr;  // P: gradient magnitude
    float* gradX = nullptr;  // the first half of the sheet's block, until the sheet is filled
    float* gradY = nullptr;  // its second half
    float* scratch1 = nullptr;
    float* scratch2 = nullptr;
    // The strokes' planes.
    float* sheet = nullptr;   // working paper and tone target side by side, 2 ws x hs
    float* full = nullptr;    // O: the paper at frame size, when not the sheet's
    float* chroma1 = nullptr; // chroma carried by the strokes, with `colored`
    float* chroma2 = nullptr;
    Seed* seeds = nullptr;

    // The frame's paper: `full`, or the sheet's paper (every other float).
    struct Drawing {
        const float* paper;
        std::size_t stride;
    };
    Drawing drawing() const { return full ? Drawing{full, 1} : Drawing{sheet, 2}; }

    // Frees what the strokes do not need: everything but the sheet, the
    // frame's paper, the seeds and, with colour, the chroma planes and U, V.
    void keepOnlyStrokes();
    // Frees everything but the drawing (the frame's paper and the chroma planes).
    void keepOnlyDrawing();
    // Frees everything.
    void keepNothing();

private:
    Plane<float> red_, green_, blue_, lum_, target_, paper_, scratch1_, scratch2_;
    Plane<float> sheet_, full_, chroma1_, chroma2_;
    Plane<Seed> seeds_;
};

} // namespace Norvo::Detail
