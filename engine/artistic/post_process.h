#pragma once
// The artistic engine's post-processing: the drawing is shaded with a
// colour-dodge of the source against its blur, with noise and a contrast
// curve, at full frame size.

#include "engine/artistic/params_calc.h"

#include <cstdint>

namespace Norvo::Detail {

// Nanoseconds spent in each sub-stage.
struct PostStageTimes {
    int64_t init = 0;
    int64_t blur = 0;
    int64_t init2 = 0;
    int64_t apply = 0;
};

// Post-processes `destination` (the drawn frame) from `source`; both are
// w x h pixels of alpha, red, green, blue bytes addressed with their own row
// lengths. The alpha bytes are not touched.
void postProcess(int w, int h, const InklineArtistic_paramsCalc& p, const unsigned char* source,
                 int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                 PostStageTimes* times);

} // namespace Norvo::Detail
