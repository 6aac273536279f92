#pragma once
// The size in pixels of the frames an effect instance draws, as the filter
// application needs it with a parameter change to pick a preset's record.

#include "plugins/ofx/ofx_api.h"

namespace Norvo::OFX {

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The project's size (its canonical extent over its pixel aspect ratio);
// where the host gives none, the source clip's region of definition over the
// clip's pixel aspect ratio; 0 x 0 when the host gives neither.
PixelSize framePixelSize(OfxImageEffectHandle effect);

} // namespace Norvo::OFX
