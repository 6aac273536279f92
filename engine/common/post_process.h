#pragma once
// The post-processing both engines end with: the drawing is shaded with a
// colour dodge of the source against its blur, with noise, and stretched by
// a contrast curve, at full frame size.

#include <cstdint>

namespace Norvo::Detail {

struct PostProcessSettings {
    float blurRadius; // radius of the source's blur (truncated)
    float epsilon;    // regularisation of that blur
    float noise;      // amplitude of the noise added to the blur; none when not above 0
    float contrast;   // 0..1: the share of the tone range cut off at either end
};

// Nanoseconds spent in each sub-stage.
struct PostStageTimes {
    int64_t allocate = 0; // the planes
    int64_t load = 0;     // the source's channels
    int64_t blur = 0;
    int64_t reload = 0;   // nothing now: the shading reads the source's bytes
    int64_t apply = 0;
};

// Starts drawing ahead, on a thread of its own, the noise values that
// postProcess of a w x h frame will use and no earlier frame drew, so that a
// process's first frame of a size finds them drawn, or most of them, at its
// end (see NoiseTable::prepare).
void prepareNoise(int w, int h, const PostProcessSettings& settings);

// Post-processes `destination` (the drawn frame) from `source`; both are
// w x h pixels of alpha, red, green, blue bytes addressed with their own row
// lengths. The alpha bytes are not touched.
void postProcess(int w, int h, const PostProcessSettings& settings, const unsigned char* source,
                 int sourceRowBytes, unsigned char* destination, int destinationRowBytes,
                 PostStageTimes* times);

} // namespace Norvo::Detail
