/*
 * Turns the filter application's parameter description into records and defines matching OpenFX
 * parameters from them. describeInContext defines the two clips, has fillParamDefs ask for and
 * parse the description once per process, then defines an About button and one host parameter per
 * record; create_instance later enables or disables each instance's parameters from the same
 * records and registers the instance's change batch. The records are published as one immutable
 * shared set swapped in atomically, so readers of paramDefs() see either the initial empty set or
 * the complete one.
 */
#include "param_defs.h"

#include "plugins/ofx/changes.h"
#include "plugins/ofx/host_suites.h"
#include "plugins/ofx/identity.h"
#include "plugins/ofx/requests.h"
#include "plugins/master/connection.h"

#include "bridge/log.h"
#include "bridge/message.h"
#include "bridge/params.h"
#include "kernel/spin_lock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>

namespace Norvo::OFX {
namespace {

// The host code of an OpenFX host in the parameter request.
constexpr int32_t kOfxHostCode = 3;

// Starts as an empty set rather than null, so paramDefs() always gives something that can be
// dereferenced; it is read and written only through the atomic shared_ptr functions.
std::shared_ptr<const ParamDefs>& publishedDefs()
{
    static std::shared_ptr<const ParamDefs> defs = std::make_shared<const ParamDefs>();
    return defs;
}

// Busy-wait guards: the first describing thread fills the records while
// later ones wait; the request goes out once at a time.
SpinLock g_fillGuard;
SpinLock g_requestGuard;

// A type's position in this list plus one: "angle" gives 1, "checkbox" 6, "color" 8; an empty or
// unlisted type gives KindUnknown.
int kindOfType(const std::string& type)
{
    static const char* const names[] = {"angle", "slider", "button", "startgroup",
                                        "endgroup", "checkbox", "combobox", "color"};
    for (int i = 0; i < 8; ++i)
        if (type == names[i])
            return i + 1;
    return KindUnknown;
}

bool flag(const VRPC::ParamTree& row, const char* key)
{
    return row.get<bool>(key, false);
}

// Absent fields take defaults: id -1, minimum 0, maximum 100, empty texts, false flags. The host
// name is built from the id, so id 7 gives "P_7".
ParamDef recordOf(const VRPC::ParamTree& row)
{
    ParamDef d;
    d.name = row.get<std::string>("name", "");
    d.id = row.get<int>("id", -1);
    d.ofxName = "P_" + std::to_string(d.id);
    d.s_type = kindOfType(row.get<std::string>("type", ""));
    d.min = row.get<double>("min", 0.0);
    d.max = row.get<double>("max", 100.0);
    d.caption = row.get<std::string>("caption", "");
    d.values = row.get<std::string>("values", "");
    d.supervise = flag(row, "supervise");
    d.hidden = flag(row, "hidden");
    d.disabled = flag(row, "disabled");
    switch (d.s_type) {
    case KindAngle:
    case KindSlider:
        d.def.tag = TaggedValue::Double;
        d.def.d = row.get<double>("def", 0.0);
        break;
    case KindCheckbox:
        d.def.tag = TaggedValue::Bool;
        d.def.b = row.get<bool>("def", false);
        break;
    // The description counts choices from 1 and the record from 0: a "def" of 3 becomes 2, and an
    // absent one becomes -1, which defineParam later clamps to the first option.
    case KindCombobox: {
        d.def.tag = TaggedValue::Int;
        const auto def = row.get_optional<int>("def");
        d.def.i = def ? *def - 1 : -1;
        break;
    }
    case KindColor:
        d.def.tag = TaggedValue::Colour;
        // A packed colour, red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, as
        // colourToRgb reads it.
        d.def.colour = row.get<uint32_t>("def", 0u);
        break;
    default:
        break;
    }
    return d;
}

// Asks the filter application for its description and keeps the records.
// False, with the reason reported to the user, when there is no description
// to build the parameters from.
bool fillParamDefs(OfxImageEffectHandle effect)
{
    // A second describing thread waits here and then finds the records filled, returning without a
    // second request.
    std::lock_guard<SpinLock> fill(g_fillGuard);
    if (!paramDefs()->empty())
        return true;
    std::string text;
    {
        // Only one request to the filter application is in flight at a time.
        std::lock_guard<SpinLock> ask(g_requestGuard);
        std::string why;
        bool live = false;
        try {
            live = liveConnection();
            // The failure text is read even when the connection is live, but it is used only when
            // it is not; an exception from either call leaves `live` false and its message as the
            // reason.
            why = Master::connectionFailure();
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (why.empty())
            why = "it is not running";
        if (!live) {
            reportError(effect, std::string("The filter application ") + kChildApplication +
                                    " cannot describe the effect's parameters: " + why);
            return false;
        }
        // The request carries this host's code as a 32-bit payload; any reply type other than the
        // parameter text is treated as failure.
        const auto code = VRPC::makeInt32Payload(kOfxHostCode);
        VRPC::Message reply = request(VRPC::M2S_ParamsSetup, code);
        if (reply.type != VRPC::S2M_ParamStr) {
            VRPC::warnLog("Reply on M2S_ParamsSetup: %d, expected S2M_ParamStr (%d)\n", reply.type,
                          VRPC::S2M_ParamStr);
            reportError(effect, std::string("The filter application ") + kChildApplication +
                                    " did not describe its parameters: the effect cannot be described.");
            return false;
        }
        text.assign(reply.data.begin(), reply.data.end());
    }
    // Parsed outside the request lock. On any failure nothing is published, so the set stays empty
    // and the next describe asks again.
    auto defs = std::make_shared<ParamDefs>(parseParamDefs(text));
    if (defs->empty()) {
        reportError(effect, std::string("The filter application ") + kChildApplication +
                                " sent an empty or unreadable parameter description.");
        return false;
    }
    // Readers holding the old empty set keep it; later calls to paramDefs() get the new one.
    std::atomic_store(&publishedDefs(), std::shared_ptr<const ParamDefs>(std::move(defs)));
    return true;
}

void defineAbout(OfxParamSetHandle params)
{
    OfxPropertySetHandle props = nullptr;
    // When the host refuses the button, it is left out and describing goes on.
    if (suites().param->paramDefine(params, Api::ParamTypePushButton, kAboutButton, &props) != Api::StatOK)
        return;
    const std::string label = std::string("About ") + kEffectName;
    setString(props, Api::PropLabel, 0, label.c_str());
    setString(props, Api::PropIcon, 0, kAboutIcon);
}

// Defines one record's host parameter; its property set, or null when the
// record defines none.
OfxPropertySetHandle defineParam(OfxParamSetHandle params, const ParamDef& d)
{
    const char* type = nullptr;
    switch (d.s_type) {
    // Host types by kind; an end group only closes a group, so it defines no parameter, and any
    // other kind is logged and skipped.
    case KindAngle:
    case KindSlider: type = Api::ParamTypeDouble; break;
    case KindButton: type = Api::ParamTypePushButton; break;
    case KindStartGroup: type = Api::ParamTypeGroup; break;
    case KindCheckbox: type = Api::ParamTypeBoolean; break;
    case KindCombobox: type = Api::ParamTypeChoice; break;
    case KindColor: type = Api::ParamTypeRGB; break;
    case KindEndGroup: return nullptr;
    default:
        VRPC::warnLog("Unexpected pdef.s_type = %d, id = %d\n", d.s_type, d.id);
        return nullptr;
    }
    OfxPropertySetHandle props = nullptr;
    if (suites().param->paramDefine(params, type, d.ofxName.c_str(), &props) != Api::StatOK)
        return nullptr;
    switch (d.s_type) {
    case KindAngle:
        setDouble(props, Api::ParamPropDefault, 0, d.def.d);
        // Angles always span -180 to 180 degrees; the record's minimum and maximum are not used
        // for them.
        setDouble(props, Api::ParamPropMin, 0, -180);
        setDouble(props, Api::ParamPropMax, 0, 180);
        setDouble(props, Api::ParamPropDisplayMin, 0, -180);
        setDouble(props, Api::ParamPropDisplayMax, 0, 180);
        setString(props, Api::ParamPropDoubleType, 0, Api::ParamDoubleTypeAngle);
        break;
    case KindSlider:
        setString(props, Api::ParamPropDoubleType, 0, Api::ParamDoubleTypePlain);
        setDouble(props, Api::ParamPropDefault, 0, d.def.d);
        // A slider's record range serves as both its hard limits and its display range.
        setDouble(props, Api::ParamPropMin, 0, d.min);
        setDouble(props, Api::ParamPropDisplayMin, 0, d.min);
        setDouble(props, Api::ParamPropMax, 0, d.max);
        setDouble(props, Api::ParamPropDisplayMax, 0, d.max);
        break;
    case KindCheckbox:
        setInt(props, Api::ParamPropDefault, 0, d.def.b ? 1 : 0);
        break;
    case KindCombobox: {
        // At least one option always comes back, so `last` is 0 or more and the clamp's range is
        // valid. With "A|B|C" a default of -1 becomes 0 and 5 becomes 2.
        const auto options = choiceOptions(d.values);
        for (std::size_t i = 0; i < options.size(); ++i)
            setString(props, Api::ParamPropChoiceOption, static_cast<int>(i), options[i].c_str());
        const int last = static_cast<int>(options.size()) - 1;
        setInt(props, Api::ParamPropDefault, 0, std::clamp(d.def.i, 0, last));
        break;
    }
    case KindColor: {
        double rgb[3];
        // The packed default is split into three channels from 0 to 1, written at indices 0, 1 and
        // 2.
        colourToRgb(d.def.colour, rgb);
        for (int i = 0; i < 3; ++i)
            setDouble(props, Api::ParamPropDefault, i, rgb[i]);
        break;
    }
    default:
        break;
    }
    return props;
}

void defineParams(OfxParamSetHandle params, const ParamDefs& defs)
{
    std::string parent;
    // A start group becomes the parent of the parameters that follow it until an end group clears
    // it; the group itself gets no parent, and a second start group replaces the first as parent.
    for (const auto& [id, d] : defs) {
        if (d.s_type == KindEndGroup) {
            parent.clear();
            continue;
        }
        OfxPropertySetHandle props = defineParam(params, d);
        if (!props)
            continue;
        // Buttons are labelled with their caption, every other parameter with its name.
        setString(props, Api::PropLabel, 0, (d.s_type == KindButton ? d.caption : d.name).c_str());
        if (d.s_type == KindStartGroup)
            parent = d.ofxName;
        else if (!parent.empty())
            setString(props, Api::ParamPropParent, 0, parent.c_str());
        // Value parameters are marked writable so the filter application's answer to a change can
        // be written back into them.
        if (isValueKind(d.s_type))
            setInt(props, Api::ParamPropPluginMayWrite, 0, 1);
    }
}

} // namespace

// The five kinds whose values the records carry and the values text includes; groups and buttons
// hold none.
bool isValueKind(int kind)
{
    return kind == KindAngle || kind == KindSlider || kind == KindCheckbox || kind == KindCombobox ||
           kind == KindColor;
}

std::shared_ptr<const ParamDefs> paramDefs() { return std::atomic_load(&publishedDefs()); }

ParamDefs parseParamDefs(std::string_view description)
{
    ParamDefs defs;
    // A later row with the same id replaces an earlier one, and every row without an id shares the
    // slot -1.
    for (const auto& [key, row] : VRPC::deserialize(description)) {
        ParamDef d = recordOf(row);
        defs[d.id] = std::move(d);
    }
    return defs;
}

// Splits on '|', keeping empty pieces: "A|B" gives "A" and "B", "A|" gives "A" and "", and ""
// gives one empty option.
std::vector<std::string> choiceOptions(const std::string& values)
{
    std::vector<std::string> options;
    std::size_t start = 0;
    for (;;) {
        const auto bar = values.find('|', start);
        options.push_back(values.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            return options;
        start = bar + 1;
    }
}

void colourToRgb(uint32_t colour, double rgb[3])
{
    // The top byte is ignored. 0x00FF8000 gives 1.0, 128/255 (about 0.502) and 0.0.
    rgb[0] = ((colour >> 16) & 255) / 255.0;
    rgb[1] = ((colour >> 8) & 255) / 255.0;
    rgb[2] = (colour & 255) / 255.0;
}

uint32_t rgbToColour(double r, double g, double b)
{
    // Each channel is clamped to 0 to 1 and rounded to the nearest of 256 steps: 0.5 gives
    // lround(127.5), which is 128.
    auto channel = [](double x) -> uint32_t {
        if (!(x > 0))
            return 0; // NaN too
        if (x >= 1)
            return 255;
        return static_cast<uint32_t>(std::lround(x * 255));
    };
    // The top byte is set to 255, which colourToRgb ignores on the way back.
    return (255u << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

OfxStatus describeInContext(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    (void)getString(inArgs, Api::PropContext); // the filter context is the only one
    for (const char* clip : {Api::SourceClip, Api::OutputClip}) {
        OfxPropertySetHandle props = nullptr;
        // Both clips accept RGB and RGBA; a clip the host refuses to define is skipped without
        // failing.
        if (suites().effect->clipDefine(effect, clip, &props) == Api::StatOK)
            setStrings(props, Api::PropSupportedComponents, {Api::ComponentRGB, Api::ComponentRGBA});
    }
    OfxParamSetHandle params = nullptr;
    suites().effect->getParamSet(effect, &params);
    // The clips are already defined when this fails, but no parameter is.
    if (!fillParamDefs(effect))
        return Api::StatFailed;
    // The About button comes first, ahead of every described parameter.
    defineAbout(params);
    defineParams(params, *paramDefs());
    return Api::StatOK;
}

OfxStatus create_instance(OfxImageEffectHandle effect)
{
    OfxParamSetHandle params = nullptr;
    OfxPropertySetHandle props = nullptr;
    suites().effect->getParamSet(effect, &params);
    suites().effect->getPropertySet(effect, &props);
    VRPC::traceLog("create_instance(), effect = %p, params = %p props = %p\n", static_cast<void*>(effect),
                   static_cast<void*>(params), static_cast<void*>(props));
    // Rendering is declared fully thread-safe, without host frame threading and on whole images,
    // never tiles.
    setString(props, Api::PluginRenderThreadSafety, 0, Api::RenderFullySafe);
    setInt(props, Api::PluginPropHostFrameThreading, 0, 0);
    setInt(props, Api::PropSupportsTiles, 0, 0);
    for (const auto& [id, d] : *paramDefs()) {
        // End groups have no host parameter to look up.
        if (d.s_type == KindEndGroup)
            continue;
        OfxParamHandle param = nullptr;
        OfxPropertySetHandle paramProps = nullptr;
        if (suites().param->paramGetHandle(params, d.ofxName.c_str(), &param, &paramProps) != Api::StatOK)
            continue;
        // Hidden records are disabled as well, not hidden, so the user cannot edit either kind.
        setInt(paramProps, Api::ParamPropEnabled, 0, d.hidden || d.disabled ? 0 : 1);
    }
    // Registered last, after every parameter has been set up, so the instance's change batch
    // exists before any change action can reach it.
    addInstance(effect);
    return Api::StatOK;
}

} // namespace Norvo::OFX
