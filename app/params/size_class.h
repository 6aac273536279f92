#pragma once
// The frame-size class, which picks the record of a preset that a frame
// uses: a preset holds one values record per class.

#include <algorithm>

namespace Norvo::Params {

// 2 below 1280 pixels on the longer side, 1 below 2048, else 0 (a width
// and height of 0, as the OpenFX plug-in sends, give 2).
inline int sizeClass(int width, int height)
{
    const int longer = std::max(width, height);
    if (longer < 1280)
        return 2;
    if (longer < 2048)
        return 1;
    return 0;
}

// The record index of a size class: 0 (4K), 1 (HD) or 2 (anything smaller).
inline int presetRecordIndex(int sizeClass) { return sizeClass == 0 || sizeClass == 1 ? sizeClass : 2; }

} // namespace Norvo::Params
