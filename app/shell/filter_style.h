#pragma once
// What makes a filter application artistic or classic: its parameter
// handlers and its render job. Start-up, the dispatcher and the main loop are
// shared; each application hands its style to the shell at start.

#include "bridge/message.h"

namespace Norvo::DataStorage {
class ProgressData;
}

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Norvo {

struct FilterStyle {
    // Identifier of the application's bundle; names the product in the
    // bridge's error lines.
    const char* bundleIdentifier = nullptr;
    // Builds the parameter description and sends it as S2M_ParamStr with
    // `waiter` as the reply token (vrpc_params_setup).
    void (*paramsSetup)(uint64_t waiter) = nullptr;
    // The change text answering a user's change of parameter `id`, given the
    // current values text and the frame's size class (vrpc_param_changed).
    std::string (*paramChanged)(int id, std::string_view values, int sizeClass) = nullptr;
    // The change text answering an interface update (vrpc_update_ui).
    std::string (*updateUI)(std::string_view values) = nullptr;
    // Draws the frame of a render request the dispatcher has checked and
    // sends S2M_Rendered; runs on a thread of its own and owns the request
    // (vrpc_renderer). The engine reports to `progress`, which the shell
    // cancels when the application ends (its plug-in is gone, or quit) while
    // the frame is drawn.
    void (*renderer)(std::unique_ptr<VRPC::RenderRequest> request, DataStorage::ProgressData* progress) = nullptr;
};

} // namespace Norvo
