#pragma once
// Host parameters from the filter application's description: the map from
// the host's parameter indexes to the description's ids, the values text of
// the host's current parameters, and the host's text encoding.

#include "plugins/ae/context.h"

#include <memory>
#include <string>
#include <vector>

namespace Norvo::AEPlugin {

// The host codes sent with the description request.
enum HostCode : int {
    HostUnknown = 0,
    HostAfterEffects = 1, // "FXTC"
    HostPremiere = 2,     // "PrMr"
    HostOpenFX = 3,       // "OpFX"
    HostAToolbox = 4,     // "ATve": its checkboxes become two-choice popups
};

// How the host's parameter indexes map to description ids. Never changed
// once published: a new parameter setup publishes a new map.
struct ParamMap {
    std::vector<int> ids;            // entry i: the id of host index i; entry 0 is the input layer
    std::vector<int> checkboxPopups; // ids of checkboxes registered as popups

    // Host parameters, the input layer included.
    int count() const { return static_cast<int>(ids.size()); }
    // The first index whose entry is `id`, or -1.
    int indexOf(int id) const;
    bool isCheckboxPopup(int id) const;
};

// The map of the last parameter setup, or an empty map.
std::shared_ptr<const ParamMap> paramMap();

// The map for a render: when no parameter setup ran in this process (a
// project opened with the effect already applied), built once from a fresh
// description, whichever thread asks first.
std::shared_ptr<const ParamMap> ensureParamMap(CommandContext& ctx);

// The ParamValues text of the host's current parameters (never more than
// the host handed in).
std::string collectParamValues(CommandContext& ctx, const ParamMap& map);

// Degrees in 16.16 fixed point, truncated; out-of-range values saturate.
PF_Fixed toFixed(double degrees);

int hostCode(A_long applicationId);
// The code as four characters, or "0x%08X" when one of them is not printable.
std::string hostIdText(A_long applicationId);
// The host's text encoding is UTF-8: malformed sequences become '?'.
std::string utf8ToHost(const std::string& text);

} // namespace Norvo::AEPlugin
