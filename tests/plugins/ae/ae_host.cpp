/*
 * Implements a test host that loads an effect plug-in with dlopen, drives its entry point with
 * commands and records what the plug-in does through the callbacks and suites it is given. Each
 * command method copies the held parameters, clears their change flags and goes through call,
 * which builds the input record, passes the global data handle, runs the entry point and stores
 * the output record. The in_data callbacks find the host through the effect reference, and the
 * suite functions find it through the process-wide pointer that the constructor sets. All recorded
 * state sits behind one mutex, which is not held while the plug-in runs, so its callbacks can take
 * it.
 */
#include "tests/plugins/ae/ae_host.h"

#include "platform/bundle.h"

#include "tests/support/mapped_file.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace Norvo::Test::AE {
namespace {

// Set only at the end of a successful constructor and cleared by the destructor, so at most one
// host is reachable from the suite functions at a time.
Host* g_host = nullptr;

// makeInData stores the host's address as the effect reference, so casting it back gives the host
// that issued the command.
Host& hostOf(PF_ProgPtr effectRef) { return *reinterpret_cast<Host*>(effectRef); }

// ---- callbacks in in_data -----------------------------------------------------

PF_Err checkoutParam(PF_ProgPtr, PF_ParamIndex, A_long, A_long, A_u_long, PF_ParamDef*)
{
    // Checking out parameters is not supported, so a plug-in that tries it gets an error instead
    // of data.
    return PF_Err_INVALID_CALLBACK;
}
PF_Err checkinParam(PF_ProgPtr, PF_ParamDef*) { return PF_Err_INVALID_CALLBACK; }
PF_Err addParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDefPtr def) { return hostOf(ref).addParam(index, def); }
// Both abort and progress report whatever setAbortResult last stored; progress ignores its counts.
PF_Err abortCheck(PF_ProgPtr ref) { return hostOf(ref).abortResult(); }
PF_Err progress(PF_ProgPtr ref, A_long, A_long) { return hostOf(ref).abortResult(); }

// Hands back the start of an 8-bit world's pixels and rejects deep worlds, so a plug-in that asks
// for the wrong depth gets an error.
PF_Err pixelData8(PF_EffectWorld* world, PF_PixelPtr, PF_Pixel8** pixels)
{
    if (!world || !pixels || (world->world_flags & PF_WorldFlag_DEEP))
        return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = static_cast<PF_Pixel8*>(world->data);
    return PF_Err_NONE;
}

// The deep counterpart: it only accepts worlds that carry PF_WorldFlag_DEEP.
PF_Err pixelData16(PF_EffectWorld* world, PF_PixelPtr, PF_Pixel16** pixels)
{
    if (!world || !pixels || !(world->world_flags & PF_WorldFlag_DEEP))
        return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = static_cast<PF_Pixel16*>(world->data);
    return PF_Err_NONE;
}

// Only the two pixel accessors are given; the remaining members of this static aggregate are
// zero-initialised.
PF_UtilCallbacks g_utils{pixelData8, pixelData16};

// ---- suites ---------------------------------------------------------------------------

SPErr acquireSuite(const char* name, int32_t version, const void** suite)
{
    // Suite lookups arrive without an effect reference, so they go to the process-wide host.
    return Host::current()->acquireSuite(name, version, suite);
}
SPErr releaseSuite(const char* name, int32_t version) { return Host::current()->releaseSuite(name, version); }
SPBoolean isEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
// Reports an error whenever malloc returns null.
SPErr allocateBlock(size_t size, void** block)
{
    *block = std::malloc(size);
    return *block ? kSPNoError : kSPSuiteNotFoundError;
}
SPErr freeBlock(void* block)
{
    std::free(block);
    return kSPNoError;
}
SPErr reallocateBlock(void* block, size_t size, void** moved)
{
    *moved = std::realloc(block, size);
    return *moved ? kSPNoError : kSPSuiteNotFoundError;
}
// Used for the basic suite's last slot and always succeeds.
SPErr undefined() { return kSPNoError; }

SPBasicSuite g_basic{acquireSuite, releaseSuite, isEqual, allocateBlock, freeBlock, reallocateBlock, undefined};

PF_Handle newHandle(A_HandleSize size) { return Host::current()->newHandle(size); }
void* lockHandle(PF_Handle h) { return Host::current()->lockHandle(h); }
void unlockHandle(PF_Handle h) { Host::current()->unlockHandle(h); }
void disposeHandle(PF_Handle h) { Host::current()->disposeHandle(h); }
A_HandleSize handleSize(PF_Handle h) { return Host::current()->handleSize(h); }
// Resizing is not supported; the handle is left as it was.
PF_Err resizeHandle(A_HandleSize, PF_Handle*) { return PF_Err_INVALID_CALLBACK; }

const PF_HandleSuite1 g_handleSuite{newHandle, lockHandle, unlockHandle, disposeHandle, handleSize, resizeHandle};

// Forwards to vsprintf and returns its character count.
int ansiSprintf(A_char* buffer, const A_char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsprintf(buffer, format, args);
    va_end(args);
    return n;
}

using Unary = double (*)(double);
using Binary = double (*)(double, double);
// The casts pick the double overloads of the overloaded cmath functions; the order of the entries
// must follow the suite's member order.
const PF_ANSICallbacksSuite1 g_ansiSuite{
    static_cast<Unary>(std::atan), static_cast<Binary>(std::atan2), static_cast<Unary>(std::ceil),
    static_cast<Unary>(std::cos),  static_cast<Unary>(std::exp),    static_cast<Unary>(std::fabs),
    static_cast<Unary>(std::floor), static_cast<Binary>(std::fmod), static_cast<Binary>(std::hypot),
    static_cast<Unary>(std::log),  static_cast<Unary>(std::log10),  static_cast<Binary>(std::pow),
    static_cast<Unary>(std::sin),  static_cast<Unary>(std::sqrt),   static_cast<Unary>(std::tan),
    ansiSprintf,                   std::strcpy,                     static_cast<Unary>(std::asin),
    static_cast<Unary>(std::acos)};

// Reached through the parameter-utilities suite, with the effect reference naming the host.
PF_Err updateParamUI(PF_ProgPtr ref, PF_ParamIndex index, const PF_ParamDef* def)
{
    return hostOf(ref).updateParamUI(index, def);
}
const PF_ParamUtilsSuite3 g_paramUtilsSuite{updateParamUI};

// These utility calls do nothing and report success; only registration is recorded.
A_Err reportInfo(AEGP_PluginID, const A_char*) { return 0; }
A_Err startUndoGroup(const A_char*) { return 0; }
A_Err endUndoGroup() { return 0; }
A_Err registerWithHost(AEGP_GlobalRefcon, const A_char* name, AEGP_PluginID* id)
{
    return Host::current()->registerPlugin(name, id);
}
const AEGP_UtilitySuite3 g_utilitySuite{reportInfo, startUndoGroup, endUndoGroup, registerWithHost};

// Builds the key used to count acquisitions, for example name "X" at version 3 gives "X v3".
std::string suiteKey(const char* name, int32_t version) { return std::string(name) + " v" + std::to_string(version); }

// A zeroed definition whose only field set is the layer type, used for parameter 0, the input
// layer.
PF_ParamDef layerParam()
{
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = PF_Param_LAYER;
    return def;
}

} // namespace

// ---- worlds ------------------------------------------------------------------------------

HostWorld::HostWorld(int width, int height, int padding, bool deep)
{
    // Four channels of one byte, or two bytes when deep.
    const int pixelBytes = deep ? 8 : 4;
    def_.width = width;
    def_.height = height;
    // For example width 10, deep, padding 4 gives 10 * 8 + 4 = 84 bytes per row.
    def_.rowbytes = width * pixelBytes + padding;
    def_.world_flags = PF_WorldFlag_WRITEABLE | (deep ? PF_WorldFlag_DEEP : 0);
    def_.pix_aspect_ratio = {1, 1};
    // The buffer is zero-filled and sized for every row including padding, and def_.data points
    // into it.
    storage_.assign(static_cast<std::size_t>(def_.rowbytes) * static_cast<std::size_t>(height), 0);
    def_.data = storage_.data();
}

// The copied definition still points at the other world's buffer, so data is pointed back at this
// copy's own storage.
HostWorld::HostWorld(const HostWorld& other) : def_(other.def_), storage_(other.storage_)
{
    def_.data = storage_.data();
}

// As in the copy constructor, data must be repointed after the vector is copied.
HostWorld& HostWorld::operator=(const HostWorld& other)
{
    def_ = other.def_;
    storage_ = other.storage_;
    def_.data = storage_.data();
    return *this;
}

// Copies width * pixelBytes bytes from each row, dropping the padding, so worlds with different
// padding can be compared.
std::vector<unsigned char> HostWorld::packed() const
{
    const std::size_t rowBytes = static_cast<std::size_t>(width()) * pixelBytes();
    std::vector<unsigned char> out;
    out.reserve(rowBytes * static_cast<std::size_t>(height()));
    for (int y = 0; y < height(); ++y)
        out.insert(out.end(), row(y), row(y) + rowBytes);
    return out;
}

// Fills the padding too, not only the pixels.
void HostWorld::fill(unsigned char value) { std::memset(storage_.data(), value, storage_.size()); }

// ---- the host -------------------------------------------------------------------------------

Host::Host(const std::string& bundle, HostOptions options) : options_(std::move(options))
{
    // The suites reach the host through one global pointer, so a second live host is refused.
    if (g_host)
        throw std::runtime_error("one test host at a time");
    const auto found = Platform::Bundle::at(bundle);
    // An empty path, whether the bundle is missing or has no executable, is reported as no bundle.
    modulePath_ = found ? found->executablePath() : std::string();
    if (modulePath_.empty())
        throw std::runtime_error("no plug-in bundle at " + bundle);
    module_ = ::dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_)
        throw std::runtime_error(std::string("cannot load the plug-in: ") + ::dlerror());
    // The module is closed before throwing, because the destructor does not run for a constructor
    // that throws.
    entry_ = reinterpret_cast<PF_EntryPointFunc>(::dlsym(module_, "EntryPointFunc"));
    if (!entry_) {
        ::dlclose(module_);
        throw std::runtime_error("the plug-in has no EntryPointFunc");
    }
    // Parameter 0 is always the input layer until a parameter setup or setParams replaces the
    // list.
    params_.push_back(layerParam());
    // Registered last, so a failed construction leaves the global pointer empty.
    g_host = this;
}

Host::~Host()
{
    unloadModule();
    g_host = nullptr;
}

// Safe to call more than once; the result only asks whether the module file is still mapped, which
// can stay true while anything else holds it open.
bool Host::unloadModule()
{
    if (module_) {
        ::dlclose(module_);
        module_ = nullptr;
        entry_ = nullptr;
    }
    // Checks the module path even when this host had already closed it.
    return !Test::mappedInThisProcess(modulePath_);
}

Host* Host::current() { return g_host; }

// Starts from an all-zero record and fills in only what this host supports; the caller adds frame
// and size details.
PF_InData Host::makeInData(A_long numParams) const
{
    PF_InData in;
    std::memset(&in, 0, sizeof in);
    in.inter.checkout_param = checkoutParam;
    in.inter.checkin_param = checkinParam;
    in.inter.add_param = Norvo::Test::AE::addParam;
    in.inter.abort = abortCheck;
    in.inter.progress = progress;
    in.utils = &g_utils;
    // The const is cast away so the callbacks can record into this host through the effect
    // reference.
    in.effect_ref = reinterpret_cast<PF_ProgPtr>(const_cast<Host*>(this));
    in.version = options_.version;
    in.appl_id = options_.applicationId;
    in.num_params = numParams;
    in.time_scale = 1;
    in.downsample_x = {1, 1};
    in.downsample_y = {1, 1};
    in.pixel_aspect_ratio = {1, 1};
    in.pica_basicP = &g_basic;
    return in;
}

// Runs one command: params is passed by pointer, so whatever the plug-in writes into it stays in
// this caller-owned copy.
PF_Err Host::call(PF_Cmd cmd, std::vector<PF_ParamDef>& params, PF_LayerDef* output, void* extra,
                  const Frame& frame, A_long width, A_long height)
{
    PF_InData in = makeInData(static_cast<A_long>(params.size()));
    in.current_time = frame.time;
    in.time_step = frame.timeStep;
    in.local_time_step = frame.timeStep;
    in.downsample_x = frame.downsampleX;
    in.downsample_y = frame.downsampleY;
    in.width = width;
    in.height = height;
    PF_OutData out;
    std::memset(&out, 0, sizeof out);
    // Global setup never receives the old handle, so the plug-in allocates afresh; other commands
    // get it when the option is set.
    if (options_.handsBackGlobalData && cmd != PF_Cmd_GLOBAL_SETUP) {
        std::lock_guard<std::mutex> lock(mutex_);
        in.global_data = out.global_data = globalData_;
    }
    // The entry point takes an array of pointers, one per parameter, all into the params vector,
    // which must not change size until the call returns.
    std::vector<PF_ParamDef*> pointers;
    for (PF_ParamDef& p : params)
        pointers.push_back(&p);

    // The mutex is not held here, since the plug-in's callbacks lock it and std::mutex cannot be
    // locked twice by one thread.
    const PF_Err err = entry_(cmd, &in, &out, pointers.data(), output, extra);

    std::lock_guard<std::mutex> lock(mutex_);
    lastOut_ = out;
    // Setup and setdown always replace the handle, so setdown may clear it; any other command
    // changes it only when it returns a non-null handle.
    if (cmd == PF_Cmd_GLOBAL_SETUP || cmd == PF_Cmd_GLOBAL_SETDOWN || out.global_data)
        globalData_ = out.global_data;
    return err;
}

PF_Err Host::about(std::string* message)
{
    // The message is read from the output record that the ABOUT command just stored.
    const PF_Err err = command(PF_Cmd_ABOUT);
    if (message)
        *message = lastOutData().return_msg;
    return err;
}

PF_Err Host::globalSetup() { return command(PF_Cmd_GLOBAL_SETUP); }

// Opens the window in which addParam accepts parameters, then closes it after the call and
// rebuilds the list as the input layer followed by every parameter added.
PF_Err Host::paramsSetup()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        added_.clear();
        inParamsSetup_ = true;
    }
    // A fresh list holding only the input layer, so num_params is 1 during the setup.
    std::vector<PF_ParamDef> params{layerParam()};
    const PF_Err err = call(PF_Cmd_PARAMS_SETUP, params, nullptr, nullptr, {}, 0, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    inParamsSetup_ = false;
    params_ = params;
    params_.insert(params_.end(), added_.begin(), added_.end());
    return err;
}

// Uses a snapshot of the parameters, so values the plug-in writes during render are not kept.
PF_Err Host::render(const HostWorld& input, HostWorld& output, const Frame& frame)
{
    std::vector<PF_ParamDef> params = this->params();
    for (PF_ParamDef& p : params)
        p.uu.change_flags = PF_ChangeFlag_NONE;
    // The input world's definition becomes the layer parameter, and the output definition is
    // passed by address so the plug-in writes straight into the output's buffer.
    params[0].u.ld = input.def();
    return call(PF_Cmd_RENDER, params, &output.def(), nullptr, frame, input.width(), input.height());
}

// Flags start at none so that afterwards only those the plug-in set remain.
PF_Err Host::userChangedParam(PF_ParamIndex index, A_long width, A_long height)
{
    std::vector<PF_ParamDef> params = this->params();
    for (PF_ParamDef& p : params)
        p.uu.change_flags = PF_ChangeFlag_NONE;
    PF_UserChangedParamExtra extra{index};
    const PF_Err err = call(PF_Cmd_USER_CHANGED_PARAM, params, nullptr, &extra, {}, width, height);
    std::lock_guard<std::mutex> lock(mutex_);
    // One flag per parameter sent; the copy loop stops at the shorter list in case the held
    // parameters changed during the call.
    changeFlags_.assign(params.size(), PF_ChangeFlag_NONE);
    for (std::size_t i = 0; i < params.size() && i < params_.size(); ++i) {
        changeFlags_[i] = params[i].uu.change_flags;
        // Like a host, take only the values marked as changed.
        if (params[i].uu.change_flags & PF_ChangeFlag_CHANGED_VALUE)
            params_[i].u = params[i].u;
    }
    return err;
}

PF_Err Host::updateParamsUI() { return command(PF_Cmd_UPDATE_PARAMS_UI); }
PF_Err Host::doDialog() { return command(PF_Cmd_DO_DIALOG); }
PF_Err Host::globalSetdown() { return command(PF_Cmd_GLOBAL_SETDOWN); }

// Sends a command with a copy of the current parameters and no output world or size.
PF_Err Host::command(PF_Cmd cmd, void* extra)
{
    std::vector<PF_ParamDef> params = this->params();
    for (PF_ParamDef& p : params)
        p.uu.change_flags = PF_ChangeFlag_NONE;
    return call(cmd, params, nullptr, extra, {}, 0, 0);
}

std::vector<PF_ParamDef> Host::params() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return params_;
}

void Host::setParam(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // at throws std::out_of_range for an index past the list; the change runs under the lock.
    change(params_.at(static_cast<std::size_t>(index)));
}

void Host::setParams(std::vector<PF_ParamDef> params)
{
    std::lock_guard<std::mutex> lock(mutex_);
    params_ = std::move(params);
}

std::vector<PF_ChangeFlags> Host::changeFlags() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return changeFlags_;
}

std::vector<UiUpdate> Host::uiUpdates() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uiUpdates_;
}

std::vector<std::string> Host::registrations() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return registrations_;
}

PF_OutData Host::lastOutData() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastOut_;
}

PF_Handle Host::globalData() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return globalData_;
}

// A handle not created by newHandle, or none at all, yields an empty vector, since its size is
// only known from handles_.
std::vector<unsigned char> Host::globalDataBytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(globalData_);
    if (it == handles_.end())
        return {};
    // The handle points to the pointer of the block, so it is dereferenced once to reach the
    // bytes.
    const auto* bytes = static_cast<const unsigned char*>(*globalData_);
    return std::vector<unsigned char>(bytes, bytes + it->second.size);
}

void Host::setAbortResult(PF_Err err)
{
    std::lock_guard<std::mutex> lock(mutex_);
    abortResult_ = err;
}

PF_Err Host::abortResult() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return abortResult_;
}

// Lists recorded misuse first, then one entry per handle still held and per suite whose
// acquisitions exceed its releases.
std::vector<std::string> Host::leaks() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> found = misuse_;
    for (const auto& [handle, block] : handles_) {
        found.push_back("a handle of " + std::to_string(block.size) + " bytes was never disposed");
        if (block.locks != 0)
            found.push_back("a handle is still locked " + std::to_string(block.locks) + " times");
    }
    for (const auto& [suite, count] : suites_)
        if (count != 0)
            found.push_back(suite + " acquired " + std::to_string(count) + " times more than released");
    return found;
}

// ---- the host side of the callbacks -------------------------------------------------------

PF_Err Host::addParam(PF_ParamIndex index, const PF_ParamDef* def)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Accepts index -1 or the next position counting from 1, as position 0 is the layer: after two
    // added, only 3 is accepted.
    if (!inParamsSetup_ || !def || (index != -1 && index != static_cast<PF_ParamIndex>(added_.size() + 1))) {
        misuse_.push_back("a parameter added outside the parameter setup or at a wrong index");
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    added_.push_back(*def);
    return PF_Err_NONE;
}

PF_Err Host::updateParamUI(PF_ParamIndex index, const PF_ParamDef* def)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Index 0, the input layer, and any index past the held list are refused and recorded as
    // misuse.
    if (!def || index <= 0 || static_cast<std::size_t>(index) >= params_.size()) {
        misuse_.push_back("an interface update of index " + std::to_string(index));
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    uiUpdates_.push_back({index, *def});
    // Only the interface flags are taken into the held parameter; the full definition goes to the
    // update record.
    params_[static_cast<std::size_t>(index)].ui_flags = def->ui_flags;
    return PF_Err_NONE;
}

void Host::setFailingSuite(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    options_.failingSuite = name;
}

SPErr Host::acquireSuite(const char* name, int32_t version, const void** suite)
{
    struct Offered {
        const char* name;
        int32_t version;
        const void* suite;
        bool afterEffectsOnly;
    };
    static const Offered offered[] = {
        {kPFHandleSuite, kPFHandleSuiteVersion1, &g_handleSuite, false},
        {kPFANSISuite, kPFANSISuiteVersion1, &g_ansiSuite, false},
        {kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3, &g_paramUtilsSuite, false},
        {kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3, &g_utilitySuite, true},
    };
    *suite = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked before the table, so a suite named here fails even if it is offered.
        if (options_.failingSuite == name)
            return kSPSuiteNotFoundError;
    }
    for (const Offered& o : offered) {
        if (std::strcmp(o.name, name) != 0 || o.version != version)
            continue;
        // This suite is only given when the host identifies with the code FXTC; otherwise the loop
        // ends and the suite counts as not found.
        if (o.afterEffectsOnly && options_.applicationId != fourCharCode("FXTC"))
            break;
        std::lock_guard<std::mutex> lock(mutex_);
        ++suites_[suiteKey(name, version)];
        *suite = o.suite;
        return kSPNoError;
    }
    return kSPSuiteNotFoundError;
}

SPErr Host::releaseSuite(const char* name, int32_t version)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts a zero count for a suite never acquired, which is then recorded as
    // misuse.
    int& count = suites_[suiteKey(name, version)];
    if (count == 0)
        misuse_.push_back(suiteKey(name, version) + " released without being acquired");
    else
        --count;
    return kSPNoError;
}

PF_Handle Host::newHandle(A_HandleSize size)
{
    // A handle is a heap pointer to a zeroed block; a size of 0 still gets one byte so the block
    // is not null, while the recorded size stays 0.
    auto* handle = new void*(std::calloc(1, size ? size : 1));
    std::lock_guard<std::mutex> lock(mutex_);
    handles_[handle] = {size, 0};
    return handle;
}

void* Host::lockHandle(PF_Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(handle);
    // Unknown handles are recorded and answered with null rather than dereferenced.
    if (it == handles_.end()) {
        misuse_.push_back("an unknown handle locked");
        return nullptr;
    }
    ++it->second.locks;
    return *handle;
}

void Host::unlockHandle(PF_Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.locks == 0)
        misuse_.push_back("a handle unlocked that was not locked");
    else
        --it->second.locks;
}

void Host::disposeHandle(PF_Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(handle);
    if (it == handles_.end()) {
        misuse_.push_back("an unknown handle disposed");
        return;
    }
    // A locked handle is still freed, but the misuse is recorded.
    if (it->second.locks != 0)
        misuse_.push_back("a locked handle disposed");
    std::free(*handle);
    delete handle;
    handles_.erase(it);
}

A_HandleSize Host::handleSize(PF_Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = handles_.find(handle);
    // Unknown handles report size 0.
    return it == handles_.end() ? 0 : it->second.size;
}

A_Err Host::registerPlugin(const A_char* name, AEGP_PluginID* id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.push_back(name ? name : "");
    *id = static_cast<AEGP_PluginID>(1000 + registrations_.size());
    return 0;
}

} // namespace Norvo::Test::AE
