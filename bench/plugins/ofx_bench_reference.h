#pragma once
// The classic engine alone, in the benchmark's own process, with the
// parameter defaults the plug-in starts with.

#include "app/classic/classic_params.h"
#include "engine/classic/filter_classic.h"
#include "engine/classic/params_calc.h"
#include "tools/pictures/argb_frame.h"

namespace Norvo::Bench {

class ReferenceDrawing {
public:
    explicit ReferenceDrawing(const Pictures::ArgbFrame& picture) : picture_(picture)
    {
        Detail::SampledFrame frame;
        frame.width = picture.width;
        frame.height = picture.height;
        input_ = makeClassicParamsCalc(Classic::classicDefaults(), frame);
    }

    static const char* name() { return "reference: the classic engine alone, default parameters"; }

    // The frame at `time` (time step 1), as the render job draws it.
    bool draw(unsigned char* out, int time) const
    {
        return FilterClassic({picture_.width, picture_.height}, classicFrameValue(time, 1), picture_.data(),
                             picture_.rowBytes(), out, picture_.rowBytes(), 0, input_.params, input_.sizeFactor,
                             input_.sampleStep, nullptr);
    }

private:
    const Pictures::ArgbFrame& picture_;
    ClassicEngineInput input_;
};

} // namespace Norvo::Bench
