#pragma once
// The preset file: a "PresetList" of "Preset" elements (attributes "Name"
// and "P", the size variant), each holding "Param" elements with "Id" and
// "Value". This reader only takes the elements apart; what a value means is
// the parameter set's business.

#include <string>
#include <utility>
#include <vector>

namespace Norvo::Params {

struct PresetElement {
    std::string name; // UTF-8
    int record = 2;   // "4K" → 0, "HD" → 1, anything else → 2
    // "Id" and "Value" of every "Param" that has a "Value", in file order.
    std::vector<std::pair<int, std::string>> values;
    bool complete = false; // its end tag was read
};

// The "Preset" elements of the file in document order; empty when it cannot
// be opened. A malformed document is reported at the critical level; the
// elements before the fault are kept and the one it cuts off is returned
// incomplete.
std::vector<PresetElement> readPresetFile(const std::string& path);

} // namespace Norvo::Params
