// The user's work passed to the filter application: a changed parameter
// (the application answers with the values the host must set) and the
// update of the parameters' interface (hidden and disabled flags).

#include "plugins/ae/commands.h"
#include "plugins/ae/connection.h"
#include "plugins/ae/params.h"

#include "bridge/log.h"
#include "bridge/params.h"

#include <cmath>
#include <optional>

namespace Norvo::AEPlugin {
namespace {

using VRPC::ParamTree;

// Two values closer than this are the same value.
constexpr float kSameValue = 0.0001f;

bool differs(float a, float b) { return std::fabs(a - b) > kSameValue; }

// Writes the change entry's value into the host parameter when it is
// forced or differs from the current one, and marks the parameter changed.
void applyChange(PF_ParamDef& def, const ParamTree& change, bool checkboxPopup)
{
    const bool forced = change.get<bool>("force", false);
    bool write = false;
    switch (def.param_type) {
    case PF_Param_ANGLE: {
        const float current = static_cast<float>(def.u.ad.value) / 65536.0f;
        const float value = change.get<float>("value", current);
        write = forced || differs(value, current);
        if (write)
            def.u.ad.value = toFixed(value);
        break;
    }
    case PF_Param_CHECKBOX: {
        const bool current = def.u.bd.value != 0;
        const bool value = change.get<bool>("value", current);
        write = forced || value != current;
        if (write)
            def.u.bd.value = value ? 1 : 0;
        break;
    }
    case PF_Param_COLOR: {
        const PF_Pixel& p = def.u.cd.value;
        const uint32_t current =
            (uint32_t(p.alpha) << 24) | (uint32_t(p.red) << 16) | (uint32_t(p.green) << 8) | uint32_t(p.blue);
        const uint32_t value = change.get<uint32_t>("value", current);
        write = forced || value != current;
        if (write)
            def.u.cd.value = {static_cast<A_u_char>(value >> 24), static_cast<A_u_char>(value >> 16),
                              static_cast<A_u_char>(value >> 8), static_cast<A_u_char>(value)};
        break;
    }
    case PF_Param_POPUP: {
        const PF_ParamValue current = def.u.pd.value;
        PF_ParamValue value;
        if (checkboxPopup) // a checkbox shown as Off|On: the change names the checkbox's state
            value = change.get<bool>("value", current != 1) ? 2 : 1;
        else
            value = change.get<int>("value", current);
        write = forced || value != current;
        if (write)
            def.u.pd.value = value;
        break;
    }
    case PF_Param_FLOAT_SLIDER: {
        const float current = static_cast<float>(def.u.fs_d.value);
        const float value = change.get<float>("value", current);
        write = forced || differs(value, current);
        if (write)
            def.u.fs_d.value = value;
        break;
    }
    default:
        break;
    }
    if (write)
        def.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
}

// The host index of a change entry's id, when the host handed that parameter in.
std::optional<int> hostIndex(CommandContext& ctx, const ParamMap& map, const ParamTree& change)
{
    const int index = map.indexOf(change.get<int>("id", -1));
    if (index < 0 || index >= ctx.in_data->num_params || !ctx.params || !ctx.params[index])
        return std::nullopt;
    return index;
}

} // namespace

PF_Err CmdParamChanged(CommandContext& ctx)
{
    // A change may come before any parameter setup in this process (a
    // preset chosen right after a project is reopened).
    const auto map = ensureParamMap(ctx);
    const auto* which = static_cast<const PF_UserChangedParamExtra*>(ctx.extra);
    if (!which || which->param_index < 0 || which->param_index >= map->count())
        return PF_Err_NONE;
    const int id = map->ids[static_cast<std::size_t>(which->param_index)];
    const std::string values = collectParamValues(ctx, *map);
    const auto payload = VRPC::makeParamChanged(id, ctx.in_data->width, ctx.in_data->height, values);
    const VRPC::Message reply = request(VRPC::M2S_ParamChanged, payload.data(), payload.size());
    const ParamTree changes = VRPC::deserialize(VRPC::payloadText(reply.data));
    for (const auto& [key, change] : changes)
        if (const auto index = hostIndex(ctx, *map, change))
            applyChange(*ctx.params[*index], change, map->isCheckboxPopup(change.get<int>("id", -1)));
    return PF_Err_NONE;
}

PF_Err CmdUserChangedParam(CommandContext& ctx)
{
    const auto map = paramMap();
    const std::string values = collectParamValues(ctx, *map);
    const VRPC::Message reply = request(VRPC::M2S_UpdateUI, values.data(), values.size());
    const std::string_view text = VRPC::payloadText(reply.data);
    VRPC::traceLog("CmdUserChangedParam() : chg_str = \n%.*s\n*** end of chg_str ***\n", static_cast<int>(text.size()),
                   text.data());
    for (const auto& [key, change] : VRPC::deserialize(text)) {
        const auto index = hostIndex(ctx, *map, change);
        if (!index)
            continue;
        PF_ParamDef copy = *ctx.params[*index];
        const bool hidden = change.get<bool>("hidden", (copy.ui_flags & PF_PUI_INVISIBLE) != 0);
        const bool disabled = change.get<bool>("disabled", (copy.ui_flags & PF_PUI_DISABLED) != 0);
        const PF_ParamUIFlags old = copy.ui_flags;
        copy.ui_flags = (old & ~(PF_PUI_DISABLED | PF_PUI_INVISIBLE)) | (disabled ? PF_PUI_DISABLED : 0) |
                        (hidden ? PF_PUI_INVISIBLE : 0);
        if (copy.ui_flags != old)
            ctx.paramUtilsSuite().PF_UpdateParamUI(ctx.in_data->effect_ref, *index, &copy);
    }
    return PF_Err_NONE;
}

} // namespace Norvo::AEPlugin
