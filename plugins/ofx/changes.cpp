/*
 * Carries the host's parameter changes of each effect instance to the filter application and
 * writes its answer back. The host's begin, change and end notifications collect user-edited
 * parameter ids in the instance's ChangeBatch; the end, or a lone change outside a batch, calls
 * parse_changes, which sends every current value with the frame size and applies the returned
 * values and enabled states inside one host edit. A mutex-guarded table maps each host handle to
 * its batch between addInstance and removeInstance. While the answer is written, a thread-local
 * marker makes the notifications the host raises for those writes on this thread be ignored.
 */
#include "changes.h"

#include "plugins/ofx/frame_size.h"
#include "plugins/ofx/host_suites.h"
#include "plugins/ofx/identity.h"
#include "plugins/ofx/requests.h"

#include "bridge/log.h"
#include "bridge/message.h"
#include "bridge/params.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Norvo::OFX {
namespace {

// The change batch of one instance. The host may send the change actions of
// different instances from different threads; each batch has its own lock.
struct ChangeBatch {
    std::mutex mutex;
    // True between the begin and end of a change batch; while set, instanceChanged collects ids
    // instead of sending them.
    bool inBatch = false;
    // Ids in edit order; the same id may appear more than once.
    std::vector<int> ids;
};

// The batches of the instances the host created, and of those alone: a
// handle that names no instance gets none.
struct InstanceTable {
    std::mutex mutex;
    // Shared pointers, so a batch found by one thread stays alive when another removes or replaces
    // its instance.
    std::map<const void*, std::shared_ptr<ChangeBatch>> batches;
};

InstanceTable& instances()
{
    static InstanceTable t;
    return t;
}

// The instance's batch, or null for a handle that names no instance.
std::shared_ptr<ChangeBatch> batchOf(OfxImageEffectHandle effect)
{
    InstanceTable& t = instances();
    // The table lock is let go before the caller takes the batch's own lock, so the two are never
    // held together here.
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.batches.find(effect);
    return it == t.batches.end() ? nullptr : it->second;
}

// The instance whose parameters this thread is writing the application's
// answer into. Hosts tell the plug-in of its own writes at once, on the
// writing thread, some of them as if the user had made them: such a
// notification on this thread is ours; one on another thread is the user's.
thread_local OfxImageEffectHandle t_writingInto = nullptr;

class WritingAnswer {
public:
    // Saves the outer marker and restores it on exit, so after a nested write into another
    // instance the outer one is marked again.
    explicit WritingAnswer(OfxImageEffectHandle effect) : outer_(t_writingInto) { t_writingInto = effect; }
    ~WritingAnswer() { t_writingInto = outer_; }
    WritingAnswer(const WritingAnswer&) = delete;
    WritingAnswer& operator=(const WritingAnswer&) = delete;

private:
    OfxImageEffectHandle outer_;
};

// Compares with this thread's marker only; writes on another thread never match.
bool ownWrite(OfxImageEffectHandle effect) { return t_writingInto == effect; }

// The number after "P_": an optional minus sign and at least one digit;
// parsing stops at the first other character.
std::optional<int> idOfName(const std::string& name)
{
    if (name.compare(0, 2, "P_") != 0)
        return std::nullopt;
    std::size_t i = 2;
    const bool negative = i < name.size() && name[i] == '-';
    if (negative)
        ++i;
    long long value = 0;
    // Where the digits start, after any sign, so "P_" and "P_-" give no id; "P_12x" gives 12.
    const std::size_t digits = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        value = value * 10 + (name[i] - '0');
        // Stops above the largest int, so "P_2147483648" gives no id instead of wrapping.
        if (value > 0x7fffffffLL)
            return std::nullopt;
    }
    if (i == digits)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

const char* nameOrNoname(const ParamDef& d) { return d.name.empty() ? "<noname>" : d.name.c_str(); }

OfxParamSetHandle paramSetOf(OfxImageEffectHandle effect, OfxStatus* status = nullptr)
{
    OfxParamSetHandle params = nullptr;
    const OfxStatus s = suites().effect->getParamSet(effect, &params);
    if (status)
        *status = s;
    return params;
}

OfxParamHandle handleOf(OfxParamSetHandle params, const ParamDef& d, OfxPropertySetHandle* props = nullptr)
{
    OfxParamHandle param = nullptr;
    OfxPropertySetHandle ignored = nullptr;
    // The property set goes to the caller when asked for, otherwise into a local that is dropped.
    const OfxStatus s = suites().param->paramGetHandle(params, d.ofxName.c_str(), &param, props ? props : &ignored);
    if (s != Api::StatOK) {
        VRPC::warnLog("paramGetHandle() return %d for %s [%s]\n", s, d.ofxName.c_str(), nameOrNoname(d));
        return nullptr;
    }
    return param;
}

// One value read through paramGetValue (no time) or paramGetValueAtTime.
TaggedValue readValue(int s_type, OfxParamHandle param, std::optional<double> time)
{
    const OfxParameterSuiteV1& p = *suites().param;
    // A read that fails leaves v default-constructed, with no value tag set.
    TaggedValue v;
    auto ok = [](OfxStatus s) { return s == Api::StatOK; };
    switch (s_type) {
    case KindAngle:
    case KindSlider: {
        double d = 0;
        if (ok(time ? p.paramGetValueAtTime(param, *time, &d) : p.paramGetValue(param, &d))) {
            v.tag = TaggedValue::Double;
            v.d = d;
        }
        return v;
    }
    case KindCheckbox: {
        int i = 0;
        if (ok(time ? p.paramGetValueAtTime(param, *time, &i) : p.paramGetValue(param, &i))) {
            v.tag = TaggedValue::Bool;
            v.b = i != 0;
        }
        return v;
    }
    case KindCombobox: {
        int i = 0;
        if (ok(time ? p.paramGetValueAtTime(param, *time, &i) : p.paramGetValue(param, &i))) {
            v.tag = TaggedValue::Int;
            // The host counts choices from 0, the answer from 1: the host's first choice is 1
            // here, and applyValue subtracts the 1 again.
            v.i = i + 1;
        }
        return v;
    }
    case KindColor: {
        double r = 0, g = 0, b = 0;
        if (ok(time ? p.paramGetValueAtTime(param, *time, &r, &g, &b) : p.paramGetValue(param, &r, &g, &b))) {
            v.tag = TaggedValue::Colour;
            v.colour = rgbToColour(r, g, b);
        }
        return v;
    }
    case KindButton:
        return v;
    case KindUnknown:
    case KindStartGroup:
    case KindEndGroup:
        VRPC::warnLog("paramGetValue/paramGetValueAtTime failed, param type %d [%s]\n", s_type,
                      s_type == KindStartGroup ? "startgroup" : s_type == KindEndGroup ? "endgroup" : "(unknown)");
        return v;
    default:
        throw std::runtime_error("Unexpected ParamKind");
    }
}

// Writes one entry of the answer into its host parameter.
void applyValue(const ParamDef& d, OfxParamHandle param, const VRPC::ParamTree& change)
{
    const OfxParameterSuiteV1& p = *suites().param;
    // Read first so that only real changes are written; a missing "value" key defaults to the
    // current value and so writes nothing unless forced.
    const TaggedValue current = getParamValue(d.s_type, param);
    const bool forced = change.get<bool>("force", false);
    switch (d.s_type) {
    case KindAngle:
    case KindSlider: {
        const double next = change.get<double>("value", current.d);
        // A slider or angle that moved by no more than this threshold is left as it is unless
        // forced.
        if (forced || std::fabs(next - current.d) > 9.999999747378752e-05)
            p.paramSetValue(param, next);
        break;
    }
    case KindCheckbox: {
        const bool next = change.get<bool>("value", current.b);
        if (forced || next != current.b)
            p.paramSetValue(param, next ? 1 : 0);
        break;
    }
    case KindCombobox: {
        const int next = change.get<int>("value", current.i);
        if (forced || next != current.i)
            p.paramSetValue(param, next - 1);
        break;
    }
    case KindColor: {
        const uint32_t next = change.get<uint32_t>("value", current.colour);
        // Only the low 24 bits are compared: 0xff102030 against 0x00102030 writes nothing.
        if (forced || ((next ^ current.colour) & 0xffffffu) != 0) {
            double rgb[3];
            colourToRgb(next, rgb);
            p.paramSetValue(param, rgb[0], rgb[1], rgb[2]);
        }
        break;
    }
    default:
        break;
    }
}

// Shows the parameter enabled or not as the answer says; a hidden parameter
// is shown disabled (it stays visible).
void applyVisibility(OfxPropertySetHandle props, const VRPC::ParamTree& change)
{
    const int enabled = getInt(props, Api::ParamPropEnabled).value_or(1);
    const int secret = getInt(props, Api::ParamPropSecret).value_or(0);
    const auto hidden = change.get_optional<bool>("hidden");
    const auto disabled = change.get_optional<bool>("disabled");
    // Hidden and disabled each come from the answer when it has them, else from the host's current
    // secret and enabled state; either one makes the parameter off.
    const bool off = (hidden ? *hidden : secret != 0) || (disabled ? *disabled : enabled == 0);
    const bool shownEnabled = enabled != 0 && secret == 0;
    // Writes only when the shown state is wrong: enabled 1 and secret 0 with "hidden" true gives
    // off and shownEnabled both true, so enabled becomes 0.
    if (shownEnabled == off)
        setInt(props, Api::ParamPropEnabled, 0, off ? 0 : 1);
}

} // namespace

void addInstance(OfxImageEffectHandle effect)
{
    // A fresh batch, also where the host reuses the handle of a destroyed instance.
    InstanceTable& t = instances();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Replacing clears any batch left under this handle; a thread still holding the old one keeps
    // it alive.
    t.batches[effect] = std::make_shared<ChangeBatch>();
}

void removeInstance(OfxImageEffectHandle effect)
{
    InstanceTable& t = instances();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.batches.erase(effect);
}

OfxStatus beginInstanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    (void)getString(inArgs, Api::PropChangeReason);
    const auto batch = batchOf(effect);
    // A batch the host opens for our own writes is ignored, so it cannot clear the ids of a user's
    // batch.
    if (!batch || ownWrite(effect))
        return Api::StatOK;
    std::lock_guard<std::mutex> lock(batch->mutex);
    batch->inBatch = true;
    batch->ids.clear();
    return Api::StatOK;
}

OfxStatus instanceChanged(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    if (getString(inArgs, Api::PropChangeReason).value_or("") != Api::ChangeUserEdited)
        return Api::StatOK;
    if (getString(inArgs, Api::PropType).value_or("") != Api::TypeParameter)
        return Api::StatOK;
    const std::string name = getString(inArgs, Api::PropName).value_or("");
    if (ownWrite(effect))
        return Api::StatOK; // a host that reports our own writes as the user's
    if (name == kAboutButton) {
        // The dialog request is sent on its own; its answer is not used and no batch is touched.
        request(VRPC::M2S_DoDialog, nullptr, 0);
        return Api::StatOK;
    }
    const auto id = idOfName(name);
    // Negative ids are not sent; id 0 is.
    if (!id || *id < 0)
        return Api::StatOK;
    // Outside a batch, or for a handle with no batch, the change is sent at once.
    if (const auto batch = batchOf(effect)) {
        std::lock_guard<std::mutex> lock(batch->mutex);
        if (batch->inBatch) {
            batch->ids.push_back(*id);
            return Api::StatOK;
        }
    }
    return parse_changes(*id, effect);
}

OfxStatus endInstanceChanged(OfxImageEffectHandle effect)
{
    const auto batch = batchOf(effect);
    if (!batch || ownWrite(effect))
        return Api::StatOK;
    std::vector<int> ids;
    {
        std::lock_guard<std::mutex> lock(batch->mutex);
        batch->inBatch = false;
        ids.swap(batch->ids);
    }
    if (ids.empty())
        return Api::StatOK;
    // One edit sends its id; two or more, even the same id twice, send -1.
    return parse_changes(ids.size() == 1 ? ids.front() : -1, effect);
}

OfxStatus parse_changes(int id, OfxImageEffectHandle effect)
{
    const auto defs = paramDefs();
    // Only a positive id is checked: an unknown or unsupervised one sends nothing, while -1 and 0
    // always send.
    if (id > 0) {
        const auto it = defs->find(id);
        if (it == defs->end() || !it->second.supervise)
            return Api::StatOK;
    }
    // Every value as it is now, whatever id changed.
    const std::string values = collectParamValues(effect, -1);
    const PixelSize frame = framePixelSize(effect);
    const auto payload = VRPC::makeParamChanged(id, frame.width, frame.height, values);
    const VRPC::Message reply = request(VRPC::M2S_ParamChanged, payload);
    if (reply.type != VRPC::S2M_ParamChanges)
        return Api::StatOK;
    const VRPC::ParamTree changes = VRPC::deserialize(VRPC::payloadText(reply.data));
    if (changes.empty())
        return Api::StatOK;

    OfxStatus status = Api::StatOK;
    OfxParamSetHandle params = paramSetOf(effect, &status);
    if (status != Api::StatOK) {
        VRPC::warnLog("parse_changes(): getParamSet() returns %d\n", status);
        return status;
    }
    VRPC::traceLog("parse_changes(): effect = %p, params = %p\n", static_cast<void*>(effect),
                   static_cast<void*>(params));
    // Set before paramEditBegin so each notification the host raises on this thread while the
    // answer is written counts as our own; restored when the function returns.
    WritingAnswer writing(effect);
    status = suites().param->paramEditBegin(params, "callback");
    if (status != Api::StatOK) {
        VRPC::warnLog("parse_changes(): paramEditBegin() returns %d\n", status);
        return status;
    }
    for (const auto& [key, change] : changes) {
        const int changedId = change.get<int>("id", -1);
        const auto it = defs->find(changedId);
        // An unknown id is logged and skipped; the other entries are still applied.
        if (it == defs->end()) {
            VRPC::warnLog("parse_changes() : id %d not found in params_def\n", changedId);
            continue;
        }
        const ParamDef& d = it->second;
        if (d.s_type == KindUnknown || d.s_type == KindStartGroup || d.s_type == KindEndGroup)
            continue;
        OfxPropertySetHandle props = nullptr;
        OfxParamHandle param = handleOf(params, d, &props);
        if (!param)
            continue;
        applyValue(d, param, change);
        applyVisibility(props, change);
    }
    // A single edit spans all entries of the answer.
    suites().param->paramEditEnd(params);
    return Api::StatOK;
}

std::string collectParamValues(OfxImageEffectHandle effect, double time)
{
    OfxParamSetHandle params = paramSetOf(effect);
    VRPC::ParamTree tree;
    for (const auto& [id, d] : *paramDefs()) {
        if (!isValueKind(d.s_type))
            continue;
        OfxParamHandle param = handleOf(params, d);
        if (!param)
            continue;
        // A negative time reads the current value; any other reads the value at that time.
        const TaggedValue v = time < 0 ? getParamValue(d.s_type, param) : readValue(d.s_type, param, time);
        VRPC::ParamTree entry;
        entry.put("id", id);
        switch (v.tag) {
        case TaggedValue::Double: entry.put("value", v.d); break;
        case TaggedValue::Bool: entry.put("value", v.b); break;
        case TaggedValue::Int: entry.put("value", v.i); break;
        case TaggedValue::Colour: entry.put("value", v.colour); break;
        // A failed read is still sent, as an entry with its id and no value.
        default: VRPC::warnLog("paramGetValue/paramGetValueAtTime failed for id %d\n", id); break;
        }
        tree.push_back({"param", entry});
    }
    return VRPC::serialize(tree);
}

TaggedValue getParamValue(int s_type, OfxParamHandle param) { return readValue(s_type, param, std::nullopt); }

} // namespace Norvo::OFX
