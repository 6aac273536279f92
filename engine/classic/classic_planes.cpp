#include "engine/classic/classic_planes.h"

#include <algorithm>

namespace Norvo::Detail {

ClassicSizes classicSizes(int width, int height, float simplicity)
{
    ClassicSizes z;
    z.w = width;
    z.h = height;
    z.s = simplicity;
    z.scaled = simplicity != 1.0f;
    const SizeT<int> working = workingSize(width, height, simplicity);
    z.ws = std::clamp(working.width, 0, width);
    z.hs = std::clamp(working.height, 0, height);
    return z;
}

ClassicPlanes::ClassicPlanes(const ClassicSizes& z, bool colored, std::size_t seedCount)
{
    const std::size_t m = z.framePixels();
    const std::size_t n = z.workingPixels();
    auto make = [](Plane<float>& owner, std::size_t count) {
        owner = newPlane<float>(count);
        return owner.get();
    };
    red = make(red_, m);
    green = make(green_, m);
    blue = make(blue_, m);
    lum = z.scaled ? make(lum_, n) : red;
    target = make(target_, n);
    paper = make(paper_, n);
    // The gradients share one block, which the sheet takes over once they
    // are read.
    sheet = make(sheet_, 2 * n);
    gradX = sheet;
    gradY = sheet ? sheet + n : nullptr;
    scratch1 = make(scratch1_, n);
    scratch2 = make(scratch2_, n);
    full = z.scaled ? make(full_, m) : nullptr;
    chroma1 = colored ? make(chroma1_, m) : nullptr;
    chroma2 = colored ? make(chroma2_, m) : nullptr;
    seeds_ = newPlane<Seed>(seedCount);
    seeds = seeds_.get();

    // Every stage writes the whole of the planes it makes before reading
    // them, but the strokes only move the chroma planes toward their
    // colours: those start from zero.
    zeroFill({spanOf(chroma1_), spanOf(chroma2_)});
}

void ClassicPlanes::keepOnlyStrokes()
{
    for (Plane<float>* owner : {&red_, &lum_, &target_, &paper_, &scratch1_, &scratch2_})
        owner->reset();
    red = lum = target = paper = gradX = gradY = scratch1 = scratch2 = nullptr;
    if (!chroma1) {
        green_.reset();
        blue_.reset();
        green = blue = nullptr;
    }
}

void ClassicPlanes::keepOnlyDrawing()
{
    keepOnlyStrokes();
    green_.reset();
    blue_.reset();
    seeds_.reset();
    green = blue = nullptr;
    seeds = nullptr;
    if (full) {
        sheet_.reset();
        sheet = nullptr;
    }
}

void ClassicPlanes::keepNothing()
{
    keepOnlyDrawing();
    for (Plane<float>* owner : {&sheet_, &full_, &chroma1_, &chroma2_})
        owner->reset();
    sheet = full = chroma1 = chroma2 = nullptr;
}

} // namespace Norvo::Detail
