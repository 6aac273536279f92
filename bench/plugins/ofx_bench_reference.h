#pragma once
// The drawing of the application inside the benchmarked bundle, done in the
// benchmark's own process: the fake classic application's known transform
// (its default Gain of 100 copies the colours), until the classic
// application travels in the bundle.

#include "tests/support/argb_frame.h"

#include <algorithm>

namespace Norvo::Bench {

class ReferenceDrawing {
public:
    explicit ReferenceDrawing(const Test::ArgbFrame& picture) : picture_(picture) {}

    static const char* name() { return "reference: the fake classic application's transform"; }

    void draw(unsigned char* out) const
    {
        const float gain = 100.0f;
        const std::size_t bytes = picture_.pixels.size();
        const unsigned char* in = picture_.data();
        for (std::size_t i = 0; i < bytes; i += 4) {
            out[i] = in[i];
            for (std::size_t c = 1; c < 4; ++c)
                out[i + c] = static_cast<unsigned char>(std::min(255, static_cast<int>(in[i + c] * gain / 100.0f)));
        }
    }

private:
    const Test::ArgbFrame& picture_;
};

} // namespace Norvo::Bench
