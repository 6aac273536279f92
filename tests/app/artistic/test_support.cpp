/*
 * Binds the shared values-text helper to the artistic slot table and its preset parameter id.
 */
#include "test_support.h"

#include "app/artistic/artistic_params.h"

namespace Norvo::Artistic::Support {

std::string valuesText(const ArtisticParamValues& values, int presetChoice)
{
    return Test::valuesText(artisticSlots(), values, kPresetParamId, presetChoice);
}

} // namespace Norvo::Artistic::Support
