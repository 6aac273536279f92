#include "frame_size.h"

#include "plugins/ofx/host_suites.h"

#include <cmath>
#include <optional>

namespace Norvo::OFX {
namespace {

// A canonical extent in pixels: x over the pixel aspect ratio (a missing or
// unusable ratio counts as square pixels); nothing unless both sides come
// to at least one pixel.
std::optional<PixelSize> inPixels(double width, double height, std::optional<double> aspect)
{
    const double ratio = aspect && std::isfinite(*aspect) && *aspect > 0 ? *aspect : 1.0;
    const double w = std::round(width / ratio), h = std::round(height);
    if (!(w >= 1 && h >= 1 && w <= 1e9 && h <= 1e9))
        return std::nullopt;
    return PixelSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<PixelSize> projectSize(OfxImageEffectHandle effect)
{
    OfxPropertySetHandle props = nullptr;
    if (suites().effect->getPropertySet(effect, &props) != Api::StatOK || !props)
        return std::nullopt;
    const auto width = getDouble(props, Api::PropProjectSize, 0);
    const auto height = getDouble(props, Api::PropProjectSize, 1);
    if (!width || !height)
        return std::nullopt;
    return inPixels(*width, *height, getDouble(props, Api::PropProjectPixelAspectRatio));
}

std::optional<PixelSize> sourceRegion(OfxImageEffectHandle effect)
{
    OfxImageClipHandle clip = nullptr;
    OfxPropertySetHandle props = nullptr;
    if (suites().effect->clipGetHandle(effect, Api::SourceClip, &clip, &props) != Api::StatOK || !clip)
        return std::nullopt;
    // At time 0: a change names no time, and a clip keeps its format.
    OfxRectD region{0, 0, 0, 0};
    if (suites().effect->clipGetRegionOfDefinition(clip, 0, &region) != Api::StatOK)
        return std::nullopt;
    return inPixels(region.x2 - region.x1, region.y2 - region.y1,
                    props ? getDouble(props, Api::ImagePropPixelAspectRatio) : std::nullopt);
}

} // namespace

PixelSize framePixelSize(OfxImageEffectHandle effect)
{
    if (!suites().effect || !suites().property)
        return {};
    if (const auto size = projectSize(effect))
        return *size;
    return sourceRegion(effect).value_or(PixelSize{});
}

} // namespace Norvo::OFX
