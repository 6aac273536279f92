/*
 * Builds the host's parameter definitions from a description tree that the filter application
 * sends back, and keeps a map from host parameter indexes to description ids. CmdParamsSetup asks
 * for the description, registers each entry with the host and publishes a new map. ensureParamMap
 * builds a map from a fresh description without registering anything, for when no setup ran.
 * Published maps are never modified: readers copy the shared pointer under a short lock and keep a
 * snapshot that stays valid through later publishes. collectParamValues walks the host's current
 * parameters back into a tree that the application reads.
 */
#include "plugins/ae/params.h"

#include "plugins/ae/commands.h"
#include "plugins/ae/connection.h"

#include "bridge/log.h"
#include "bridge/params.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace Norvo::AEPlugin {
namespace {

using VRPC::ParamTree;

// The colour used when an entry has no "def": the alpha byte is full and the colour bytes are
// zero, in the ARGB layout that pixelOf reads.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// The choices of a checkbox that is registered as a popup: choice 1 is Off and choice 2 is On,
// matching the `value ? 2 : 1` used below.
constexpr char kCheckboxChoices[] = "Off|On";

// `building` stays held through a whole description request and map construction, so two threads
// never build at once. `current` is held only to read or swap the pointer, so readers are not
// blocked while a build runs.
struct Maps {
    std::mutex building; // one thread builds a map at a time
    std::mutex current;  // guards `map`
    // Starts as an empty map, so paramMap never returns null. Empty `ids` is the "no setup yet"
    // signal that ensureParamMap tests.
    std::shared_ptr<const ParamMap> map = std::make_shared<ParamMap>();
};

Maps& maps()
{
    // A function-local static, built on the first call; C++ makes that first construction
    // thread-safe.
    static Maps m;
    return m;
}

void publish(std::shared_ptr<const ParamMap> map)
{
    std::lock_guard<std::mutex> lock(maps().current);
    maps().map = std::move(map);
}

// Texts handed to the host by pointer (popup choices, button labels). The
// host may read them at any later time, so they live as long as the plug-in.
const char* keepText(const std::string& text)
{
    static std::mutex mutex;
    static std::set<std::string> kept;
    std::lock_guard<std::mutex> lock(mutex);
    // For a text already kept, insert returns the existing element, so each distinct text is
    // stored once. Set nodes do not move and nothing is ever erased, so the returned pointer stays
    // valid.
    return kept.insert(text).first->c_str();
}

// Splits an ARGB word into bytes: 0xFF102030 gives alpha 0xFF, red 0x10, green 0x20 and blue 0x30.
PF_Pixel pixelOf(uint32_t argb)
{
    return {static_cast<A_u_char>(argb >> 24), static_cast<A_u_char>(argb >> 16), static_cast<A_u_char>(argb >> 8),
            static_cast<A_u_char>(argb)};
}

// The inverse of pixelOf, so argbOf(pixelOf(x)) == x.
uint32_t argbOf(const PF_Pixel& p)
{
    return (uint32_t(p.alpha) << 24) | (uint32_t(p.red) << 16) | (uint32_t(p.green) << 8) | uint32_t(p.blue);
}

// Saturates instead of wrapping: 40000 becomes 32767.
A_short toShort(int v) { return static_cast<A_short>(std::clamp(v, int(SHRT_MIN), int(SHRT_MAX))); }

// Copies a name into a definition's name field, cut at a character
// boundary so that it fits with its terminator.
void copyName(A_char (&field)[PF_MAX_EFFECT_PARAM_NAME_LEN + 1], const std::string& name)
{
    // Leaves one byte for the terminator.
    std::size_t n = std::min(name.size(), sizeof field - 1);
    // Only when the name is cut: the cut moves back while the byte at `n` is a continuation byte
    // (10xxxxxx). If the cut lands on the second byte of a two-byte character, `n` drops by one
    // and the whole character is left out.
    if (n < name.size())
        while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80)
            --n; // not inside a UTF-8 sequence
    std::memcpy(field, name.data(), n);
    field[n] = '\0';
}

// A text the host holds by pointer: null reads as empty.
std::string hostText(const A_char* text) { return text ? text : ""; }

// The description entries as host parameter definitions. Returns the
// host's error, or 516 for an entry of an unknown type; either way `map`
// holds the parameters registered before.
PF_Err registerParams(CommandContext& ctx, const ParamTree& description, int code, ParamMap& map)
{
    // Entries are added in the description's order. An id is appended only after its add_param
    // succeeds, so entry i of `map.ids` matches host index i.
    for (const auto& [key, entry] : description) {
        PF_ParamDef def;
        // Every field that is not set below stays zero, including the flags and an empty name.
        std::memset(&def, 0, sizeof def);
        const std::string name = entry.get<std::string>("name", "");
        if (!name.empty())
            copyName(def.name, utf8ToHost(name));
        const int id = entry.get<int>("id", -1);
        def.uu.id = id;
        if (entry.get<bool>("supervise", false))
            def.flags |= PF_ParamFlag_SUPERVISE;
        if (entry.get<bool>("disabled", false))
            def.ui_flags |= PF_PUI_DISABLED;
        if (entry.get<bool>("hidden", false))
            def.ui_flags |= PF_PUI_INVISIBLE;

        const std::string type = entry.get<std::string>("type", "");
        if (type == "angle") {
            const float dflt = entry.get<float>("def", 0.0f);
            const float value = entry.get<float>("value", dflt);
            def.param_type = PF_Param_ANGLE;
            // Value and default are stored in 16.16 fixed point, and the valid range is ±180
            // degrees (±11796480).
            def.u.ad.value = toFixed(value);
            def.u.ad.dephault = toFixed(dflt);
            def.u.ad.valid_min = -180 * 65536;
            def.u.ad.valid_max = 180 * 65536;
        } else if (type == "slider") {
            // Integer min, max and default are stored as floats. Precision 0 shows whole numbers.
            // The value is not clamped into min..max here.
            const int dflt = entry.get<int>("def", 0);
            const int min = entry.get<int>("min", 0);
            const int max = entry.get<int>("max", 100);
            const int value = entry.get<int>("value", dflt);
            def.param_type = PF_Param_FLOAT_SLIDER;
            def.u.fs_d.value = value;
            def.u.fs_d.valid_min = def.u.fs_d.slider_min = static_cast<PF_FpShort>(min);
            def.u.fs_d.valid_max = def.u.fs_d.slider_max = static_cast<PF_FpShort>(max);
            def.u.fs_d.dephault = static_cast<PF_FpShort>(dflt);
            def.u.fs_d.precision = 0;
        } else if (type == "button") {
            // Buttons are always supervised so that the host reports presses. The caption pointer
            // comes from keepText so that it outlives this call.
            def.param_type = PF_Param_BUTTON;
            def.ui_flags |= PF_PUI_STD_CONTROL_ONLY;
            def.flags |= PF_ParamFlag_SUPERVISE;
            def.u.button_d.u.namesptr = keepText(utf8ToHost(entry.get<std::string>("caption", "")));
        } else if (type == "startgroup") {
            def.param_type = PF_Param_GROUP_START;
        } else if (type == "endgroup") {
            def.param_type = PF_Param_GROUP_END;
        } else if (type == "checkbox" && code == HostAToolbox) {
            const bool dflt = entry.get<bool>("def", false);
            const bool value = entry.get<bool>("value", dflt);
            def.param_type = PF_Param_POPUP;
            def.u.pd.num_choices = 2;
            def.u.pd.value = value ? 2 : 1;
            def.u.pd.dephault = def.u.pd.value;
            def.u.pd.u.namesptr = kCheckboxChoices;
            map.checkboxPopups.push_back(id);
        } else if (type == "checkbox") {
            // A plain checkbox with an empty label text beside it.
            def.param_type = PF_Param_CHECKBOX;
            def.u.bd.value = entry.get<bool>("value", false) ? 1 : 0;
            def.u.bd.dephault = entry.get<bool>("def", false) ? 1 : 0;
            def.u.bd.u.nameptr = "";
        } else if (type == "color") {
            const uint32_t dflt = entry.get<uint32_t>("def", kOpaqueBlack);
            def.param_type = PF_Param_COLOR;
            def.u.cd.value = pixelOf(entry.get<uint32_t>("value", dflt));
            def.u.cd.dephault = pixelOf(dflt);
        } else if (type == "combobox") {
            // The choices are separated by '|', and their count is the bar count plus one: "A|B|C"
            // gives 3, and an empty text gives 1. The default choice counts from 1.
            const std::string values = entry.get<std::string>("values", "");
            const int dflt = entry.get<int>("def", 1);
            def.param_type = PF_Param_POPUP;
            def.u.pd.u.namesptr = keepText(utf8ToHost(values));
            def.u.pd.num_choices = toShort(static_cast<int>(std::count(values.begin(), values.end(), '|')) + 1);
            def.u.pd.dephault = toShort(dflt);
            def.u.pd.value = entry.get<int>("value", dflt);
        } else {
            // Stops registration: the entries before this one stay registered and stay in the map.
            VRPC::warnLog("Unexpected parameter type: [%s]\n", type.c_str());
            return PF_Err_BAD_CALLBACK_PARAM;
        }
        // On a host error the id is not appended, so the map holds only the parameters the host
        // accepted.
        if (const PF_Err err = ctx.in_data->inter.add_param(ctx.in_data->effect_ref, -1, &def))
            return err;
        map.ids.push_back(id);
    }
    return PF_Err_NONE;
}

// Sends the host code as a 32-bit payload and deserializes the text of the application's reply.
ParamTree requestDescription(CommandContext& ctx)
{
    const auto code = VRPC::makeInt32Payload(hostCode(ctx.in_data->appl_id));
    const VRPC::Message reply = request(VRPC::M2S_ParamsSetup, code.data(), code.size());
    return VRPC::deserialize(VRPC::payloadText(reply.data));
}

} // namespace

PF_Fixed toFixed(double degrees)
{
    // Truncates toward zero: 1.5 degrees gives 98304. The negated comparisons also catch NaN,
    // since every comparison with NaN is false, so NaN yields INT32_MIN.
    const double fixed = std::trunc(degrees * 65536.0);
    if (!(fixed > INT32_MIN))
        return INT32_MIN;
    if (!(fixed < INT32_MAX))
        return INT32_MAX;
    return static_cast<PF_Fixed>(fixed);
}

int ParamMap::indexOf(int id) const
{
    // A linear search, so with duplicate ids the lowest index wins. Id 0 finds the input layer at
    // index 0.
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

bool ParamMap::isCheckboxPopup(int id) const
{
    return std::find(checkboxPopups.begin(), checkboxPopups.end(), id) != checkboxPopups.end();
}

std::shared_ptr<const ParamMap> paramMap()
{
    // Copying the shared pointer under the lock gives the caller a snapshot that a later publish
    // cannot free.
    std::lock_guard<std::mutex> lock(maps().current);
    return maps().map;
}

PF_Err CmdParamsSetup(CommandContext& ctx)
{
    // Held through the whole request and registration, so an ensureParamMap on another thread
    // waits here and then finds this map.
    std::lock_guard<std::mutex> building(maps().building);
    const ParamTree description = requestDescription(ctx);
    auto map = std::make_shared<ParamMap>();
    map->ids.push_back(0); // the input layer
    // The host code is computed again here and passed along so that registerParams can choose the
    // popup form of checkboxes.
    const PF_Err err = registerParams(ctx, description, hostCode(ctx.in_data->appl_id), *map);
    const int registered = map->count() - 1;
    VRPC::traceLog("params count = %d, in_data->num_params = %d\n", registered, ctx.in_data->num_params);
    // Set and published even when registerParams failed partway, so the count matches exactly the
    // parameters that were added.
    ctx.out_data->num_params = map->count();
    publish(std::move(map));
    return err;
}

std::shared_ptr<const ParamMap> ensureParamMap(CommandContext& ctx)
{
    // Fast path without the building lock. The check is repeated after taking the lock.
    if (auto map = paramMap(); !map->ids.empty())
        return map;
    std::lock_guard<std::mutex> building(maps().building);
    if (auto map = paramMap(); !map->ids.empty())
        return map; // another thread built it meanwhile
    const ParamTree description = requestDescription(ctx);
    // The host's parameters: the input layer, then the described ones.
    const int described = static_cast<int>(description.size());
    const int handed = ctx.in_data->num_params;
    // The number of host parameters before the described ones: with 7 handed and 5 described it is
    // 2, and with 5 handed and 5 described, or 10 handed and 5 described, it is 1.
    const int leading = handed > described && handed - described < 3 ? handed - described : 1;
    auto map = std::make_shared<ParamMap>();
    // Unlike CmdParamsSetup, this map records no checkbox popups, so isCheckboxPopup is false for
    // every id in it. Every description entry gets an index, whatever its type.
    map->ids.assign(static_cast<std::size_t>(leading), 0);
    for (const auto& [key, entry] : description)
        map->ids.push_back(entry.get<int>("id", -1));
    publish(map);
    return map;
}

std::string collectParamValues(CommandContext& ctx, const ParamMap& map)
{
    ParamTree values;
    // The smaller of the two counts, so neither the map nor the host's array is read past its end.
    const int count = std::min(map.count(), ctx.in_data->num_params);
    for (int i = 0; i < count; ++i) {
        // A missing array or entry is skipped, while `i` still advances so that ids stay aligned
        // with host indexes.
        const PF_ParamDef* def = ctx.params ? ctx.params[i] : nullptr;
        if (!def)
            continue;
        const int id = map.ids[static_cast<std::size_t>(i)];
        ParamTree& param = values.add_child("param", ParamTree());
        param.put("id", id);
        // Bounded by the field size in case the host's name fills the field with no terminator.
        const std::string name(def->name, strnlen(def->name, sizeof def->name));
        if (!name.empty())
            param.put("name", name);
        if (def->flags & PF_ParamFlag_SUPERVISE)
            param.put("supervise", true);
        if (def->ui_flags & PF_PUI_DISABLED)
            param.put("disabled", true);
        if (def->ui_flags & PF_PUI_INVISIBLE)
            param.put("hidden", true);
        switch (def->param_type) {
        case PF_Param_ANGLE:
            param.put("type", "angle");
            // Back to degrees: 98304 gives 1.5.
            param.put("value", def->u.ad.value / 65536.0);
            break;
        case PF_Param_CHECKBOX:
            param.put("type", "checkbox");
            param.put("value", def->u.bd.value != 0);
            break;
        case PF_Param_COLOR:
            param.put("type", "color");
            param.put("value", argbOf(def->u.cd.value));
            break;
        case PF_Param_POPUP:
            if (map.isCheckboxPopup(id)) {
                param.put("type", "checkbox");
                // Choice 1 reads as Off and every other choice reads as On.
                param.put("value", def->u.pd.value != 1);
            } else {
                param.put("type", "combobox");
                param.put("value", def->u.pd.value);
                param.put("values", hostText(def->u.pd.u.namesptr));
            }
            break;
        case PF_Param_FLOAT_SLIDER:
            param.put("type", "slider");
            param.put("value", def->u.fs_d.value);
            break;
        case PF_Param_GROUP_START:
            param.put("type", "startgroup");
            break;
        case PF_Param_GROUP_END:
            param.put("type", "endgroup");
            break;
        case PF_Param_BUTTON:
            param.put("type", "button");
            param.put("caption", hostText(def->u.button_d.u.namesptr));
            break;
        // The layer and reserved entries keep only their id and flags, with no type.
        case PF_Param_LAYER:
        case PF_Param_RESERVED:
            break;
        default:
            // Unknown types are still sent, with id and flags but no type.
            VRPC::warnLog("Unexpected parameter type %d, name %s. Skipping\n", static_cast<int>(def->param_type),
                          name.c_str());
        }
    }
    return VRPC::serialize(values);
}

int hostCode(A_long applicationId)
{
    struct Known {
        A_long code;
        int host;
    };
    static const Known known[] = {{fourCharCode("FXTC"), HostAfterEffects},
                                  {fourCharCode("PrMr"), HostPremiere},
                                  {fourCharCode("OpFX"), HostOpenFX},
                                  {fourCharCode("ATve"), HostAToolbox}};
    // A GCC/Clang builtin. Each known code is compared with the id both as given and byte-swapped,
    // so either byte order matches.
    const A_long reversed = static_cast<A_long>(__builtin_bswap32(static_cast<uint32_t>(applicationId)));
    for (const Known& k : known)
        if (k.code == applicationId || k.code == reversed)
            return k.host;
    VRPC::warnLog("Unknown Host ID: %s\n", hostIdText(applicationId).c_str());
    return HostUnknown;
}

std::string hostIdText(A_long applicationId)
{
    const auto code = static_cast<uint32_t>(applicationId);
    std::string text;
    // Reads the bytes from highest to lowest. Any byte outside 32..127 switches to hex for the
    // whole code, so 0x00000001 gives "0x00000001".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(code >> shift);
        if (c < 32 || c > 127) {
            // "0x" plus 8 digits plus the terminator needs 11 bytes.
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", code);
            return hex;
        }
        text += static_cast<char>(c);
    }
    return text;
}

std::string utf8ToHost(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        // The lead byte gives the sequence length: below 0x80 gives 1, 110xxxxx gives 2, 1110xxxx
        // gives 3 and 11110xxx gives 4. A stray continuation byte or a byte of 0xF8 or above gives
        // 0, which is invalid.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && end - p >= length;
        for (int k = 1; valid && k < length; ++k)
            valid = (p[k] & 0xC0) == 0x80;
        if (valid && length > 1) {
            // No overlong forms, no surrogates, nothing above U+10FFFF.
            uint32_t cp = c & (0x7F >> length);
            for (int k = 1; k < length; ++k)
                cp = (cp << 6) | (p[k] & 0x3F);
            static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            valid = cp >= smallest[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!valid) {
            // Only one byte is replaced, and decoding starts again at the next byte, so a
            // truncated "A\xC3" gives "A?".
            out += '?';
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(length));
        p += length;
    }
    return out;
}

} // namespace Norvo::AEPlugin
