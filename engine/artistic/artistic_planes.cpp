/*
 * Derives one frame's frame and working sizes from a divisor, and owns the planes the artistic
 * stages draw on. The constructor allocates frame-size colour planes and working-size planes, then
 * zeroes them all in one call. When the divisor is exactly 1, `work` and `workCanvas` alias
 * `smoothed` and `canvas` and their own owners stay empty. releaseSmoothed and release free the
 * owners and null the views that point into them.
 */
#include "engine/artistic/artistic_planes.h"

#include "engine/common/geometry.h"

#include <algorithm>

namespace Norvo::Detail {

ArtisticSizes artisticSizes(int width, int height, float simplicity)
{
    ArtisticSizes z;
    z.w = width;
    z.h = height;
    z.s = simplicity;
    // Only an exact 1.0 counts as unscaled, so any other divisor gets separate working planes,
    // even one whose working size equals the frame.
    z.scaled = simplicity != 1.0f;
    const Detail::SizeT<int> working = workingSize(width, height, simplicity);
    // A side clamped to 0 gives workingPixels() of 0, which FilterArtistic treats as nothing to
    // draw on.
    z.ws = std::clamp(working.width, 0, width);
    z.hs = std::clamp(working.height, 0, height);
    return z;
}

ArtisticPlanes::ArtisticPlanes(const ArtisticSizes& z)
{
    const std::size_t m = z.framePixels();
    const std::size_t n = z.workingPixels();
    smoothed = makePlane(smoothed_, 3 * m);
    canvas = makePlane(canvas_, 3 * m);
    // Unscaled, `work` and `workCanvas` point into the frame planes, so releaseSmoothed must check
    // the alias before freeing F.
    work = z.scaled ? makePlane(work_, 3 * n) : smoothed;
    workCanvas = z.scaled ? makePlane(workCanvas_, 3 * n) : canvas;
    lum = makePlane(lum_, n);
    gradX = makePlane(gradX_, n);
    gradY = makePlane(gradY_, n);
    scratch = makePlane(scratch_, n);
    angles = makePlane(angles_, n);
    order = makePlane(order_, n);
    mask = makePlane(mask_, n);
    zeroFill({spanOf(smoothed_), spanOf(canvas_), spanOf(work_), spanOf(workCanvas_), spanOf(lum_),
              spanOf(gradX_), spanOf(gradY_), spanOf(scratch_), spanOf(angles_), spanOf(order_),
              spanOf(mask_)});
}

void ArtisticPlanes::releaseSmoothed()
{
    // Here `work` is F itself, and freeing it would free the working image still in use.
    if (work == smoothed)
        return;
    smoothed_.reset();
    smoothed = nullptr;
}

void ArtisticPlanes::release()
{
    for (Plane<float>* owner : {&smoothed_, &work_, &canvas_, &workCanvas_, &lum_, &gradX_, &gradY_,
                                &scratch_, &angles_})
        owner->reset();
    order_.reset();
    mask_.reset();
    // Every view is nulled with its owner, so none is left pointing at freed memory.
    smoothed = work = canvas = workCanvas = lum = gradX = gradY = scratch = angles = nullptr;
    order = nullptr;
    mask = nullptr;
}

} // namespace Norvo::Detail
