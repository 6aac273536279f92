#pragma once
// "OfxImageEffectActionRender": one frame through the filter application.

#include "plugins/ofx/ofx_api.h"

namespace Norvo::OFX {

// 0 drawn, 1 failed.
OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);

} // namespace Norvo::OFX
