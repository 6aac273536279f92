/*
 * Runs an in-process OpenFX host for tests. TestHost loads a plug-in binary with dlopen and hands
 * it a host record whose fetchSuite answers from the Suites tables. It drives the plug-in's
 * actions through call(), which also makes this host the one the suite callbacks reach through
 * g_host. The descriptor, context descriptor and instance are Effect objects whose addresses serve
 * as OFX handles, so each suite slot casts its handle straight back. An instance needs loadBinary,
 * describe and describeInContext first, since createInstance copies the context descriptor's clips
 * and parameters, and render images are tracked per thread in a RenderJob so concurrent renders
 * stay apart.
 */
#include "ofx_host.h"

#include "tests/support/mapped_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>

namespace Norvo::OfxTest {

using namespace Norvo::OFX::Api;

namespace {

// Atomic because suite callbacks read it from every render thread while call() and the constructor
// store it.
std::atomic<TestHost*> g_host{nullptr}; // the host whose suites are being called

// The images of the render running on this thread.
struct RenderJob {
    // Set only by render() for the length of one render action; clipGetImage picks its image from
    // these two by clip name.
    TestImage* source = nullptr;
    TestImage* output = nullptr;
    // Owns every image property set fetched in this render. clipReleaseImage erases one, and any
    // left are destroyed when render() returns, while imagesHeld_ keeps counting them so a test
    // sees unreleased fetches.
    std::vector<std::unique_ptr<PropertySet>> images;
};
// Each thread running a render finds its own job here; null outside render(), where the image
// slots answer bad handle.
thread_local RenderJob* t_job = nullptr;

// Each OFX handle is the address of the host object it names, so these casts are the only decoding
// a slot does.
Effect* effectOf(OfxImageEffectHandle h) { return reinterpret_cast<Effect*>(h); }
ParamSet* paramSetOf(OfxParamSetHandle h) { return reinterpret_cast<ParamSet*>(h); }
Param* paramOf(OfxParamHandle h) { return reinterpret_cast<Param*>(h); }
Clip* clipOf(OfxImageClipHandle h) { return reinterpret_cast<Clip*>(h); }

// Only these four types store a value in Param; groups and push buttons carry properties only.
bool hasValue(const Param& p)
{
    return p.type == ParamTypeDouble || p.type == ParamTypeBoolean || p.type == ParamTypeChoice ||
           p.type == ParamTypeRGB;
}

// Gives every parameter the common properties, then its type's default and range; createInstance
// later copies the default into the instance's value.
void defineParamProps(Param& p)
{
    PropertySet& props = p.props;
    props.defineString(PropType, 1, {TypeParameter})
        .defineString(PropName, 1, {p.name})
        .defineString(PropLabel, 1, {p.name})
        .defineString("OfxParamPropType", 1, {p.type})
        .defineString(ParamPropParent, 1, {""})
        .defineString(PropIcon, 2, {"", ""})
        .defineInt(ParamPropEnabled, 1, {1})
        .defineInt(ParamPropSecret, 1, {0})
        .defineInt(ParamPropPluginMayWrite, 1, {0});
    if (p.type == ParamTypeDouble) {
        // Limits of plus or minus 1e300 leave a plain double effectively unbounded.
        props.defineDouble(ParamPropDefault, 1, {0})
            .defineDouble(ParamPropMin, 1, {-1e300})
            .defineDouble(ParamPropMax, 1, {1e300})
            .defineDouble(ParamPropDisplayMin, 1, {-1e300})
            .defineDouble(ParamPropDisplayMax, 1, {1e300})
            .defineString(ParamPropDoubleType, 1, {ParamDoubleTypePlain});
    } else if (p.type == ParamTypeBoolean) {
        props.defineInt(ParamPropDefault, 1, {0});
    } else if (p.type == ParamTypeChoice) {
        // Dimension 0 makes the option list growable: the plug-in appends entries by setting
        // indices past the end.
        props.defineInt(ParamPropDefault, 1, {0}).defineString(ParamPropChoiceOption, 0);
    } else if (p.type == ParamTypeRGB) {
        props.defineDouble(ParamPropDefault, 3, {0, 0, 0});
    }
}

void defineEffectProps(PropertySet& props, bool instance)
{
    // The dimension-0 lists such as supported contexts and depths grow as the plug-in sets them;
    // only an instance is given the filter context, a descriptor an empty one.
    props.defineString(PropType, 1, {instance ? "OfxTypeImageEffectInstance" : "OfxTypeImageEffect"})
        .defineString(PropLabel, 1)
        .defineString(PropPluginDescription, 1)
        .defineString(PluginPropGrouping, 1)
        .defineString(PropSupportedContexts, 0)
        .defineString(PropSupportedPixelDepths, 0)
        .defineString(PluginRenderThreadSafety, 1, {"OfxImageEffectRenderInstanceSafe"})
        .defineInt(PluginPropHostFrameThreading, 1, {1})
        .defineInt(PropSupportsTiles, 1, {1})
        .defineString(PropContext, 1, {instance ? ContextFilter : ""})
        .definePointer("OfxPropInstanceData", 1);
}

// The instance flag decides which slots accept the effect: clipDefine wants a descriptor,
// clipGetHandle an instance.
std::unique_ptr<Effect> newEffect(bool instance)
{
    auto e = std::make_unique<Effect>();
    e->instance = instance;
    defineEffectProps(e->props, instance);
    return e;
}

// A parameter's value, read or written through the variadic slots.
OfxStatus readValue(const Param& p, va_list args)
{
    // Pulls one pointer per component from args in the order the plug-in passed them: one double,
    // one int, or three doubles for RGB. Any other type writes nothing and fails with bad handle.
    if (p.type == ParamTypeDouble) {
        *va_arg(args, double*) = p.value[0];
    } else if (p.type == ParamTypeBoolean || p.type == ParamTypeChoice) {
        *va_arg(args, int*) = p.integer;
    } else if (p.type == ParamTypeRGB) {
        for (int i = 0; i < 3; ++i)
            *va_arg(args, double*) = p.value[i];
    } else {
        return StatErrBadHandle;
    }
    return StatOK;
}

} // namespace

// The suites' slots, in the standard's order.
struct Suites {
    // ---- image effect ----
    static OfxStatus getPropertySet(OfxImageEffectHandle h, OfxPropertySetHandle* props)
    {
        if (!h || !props)
            return StatErrBadHandle;
        *props = effectOf(h)->props.handle();
        return StatOK;
    }
    static OfxStatus getParamSet(OfxImageEffectHandle h, OfxParamSetHandle* params)
    {
        if (!h || !params)
            return StatErrBadHandle;
        *params = reinterpret_cast<OfxParamSetHandle>(&effectOf(h)->params);
        return StatOK;
    }
    static OfxStatus clipDefine(OfxImageEffectHandle h, const char* name, OfxPropertySetHandle* props)
    {
        Effect* e = effectOf(h);
        // Clips may only be defined on a descriptor; an instance gets its clips copied in
        // createInstance.
        if (!e || e->instance)
            return StatErrBadHandle;
        // A second definition under the same name fails with StatErrExists and leaves the first
        // clip untouched.
        if (e->clips.count(name))
            return StatErrExists;
        auto clip = std::make_unique<Clip>();
        clip->name = name;
        clip->props.defineString(PropName, 1, {name})
            .defineString(PropSupportedComponents, 0)
            .defineString(PropLabel, 1, {name})
            .defineInt("OfxImageClipPropOptional", 1, {0});
        // The handle is taken before the move; moving the unique_ptr does not move the Clip, so
        // the handle stays good once it is in the map.
        if (props)
            *props = clip->props.handle();
        e->clips[name] = std::move(clip);
        return StatOK;
    }
    static OfxStatus clipGetHandle(OfxImageEffectHandle h, const char* name, OfxImageClipHandle* clip,
                                   OfxPropertySetHandle* props)
    {
        Effect* e = effectOf(h);
        if (!e || !e->instance)
            return StatErrBadHandle;
        // A null name is looked up as the empty string, which normally finds no clip and gives
        // StatErrUnknown.
        const auto it = e->clips.find(name ? name : "");
        if (it == e->clips.end())
            return StatErrUnknown;
        if (clip)
            *clip = reinterpret_cast<OfxImageClipHandle>(it->second.get());
        if (props)
            *props = it->second->props.handle();
        return StatOK;
    }
    static OfxStatus clipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* props)
    {
        if (!clip || !props)
            return StatErrBadHandle;
        *props = clipOf(clip)->props.handle();
        return StatOK;
    }
    static OfxStatus clipGetImage(OfxImageClipHandle clip, OfxTime, const OfxRectD*, OfxPropertySetHandle* image)
    {
        if (!clip || !image || !t_job)
            return StatErrBadHandle;
        // Only the source and output clips have images; any other clip, or a job without that
        // image, gives StatFailed.
        TestImage* t = clipOf(clip)->name == SourceClip ? t_job->source
                       : clipOf(clip)->name == OutputClip ? t_job->output
                                                           : nullptr;
        if (!t)
            return StatFailed;
        // The hook runs before anything is built or counted, so if it throws, no image is recorded
        // and imagesHeld_ is unchanged.
        if (const auto& hook = g_host.load()->options_.onImageFetch)
            hook(clipOf(clip)->name);
        auto props = std::make_unique<PropertySet>();
        const OfxRectI& b = t->bounds;
        // The image's bounds double as its region of definition, and its pixel aspect is always 1.
        props->definePointer(ImagePropData, 1, {t->data()})
            .defineInt(ImagePropRowBytes, 1, {static_cast<int>(t->rowBytes)})
            .defineInt(ImagePropBounds, 4, {b.x1, b.y1, b.x2, b.y2})
            .defineInt("OfxImagePropRegionOfDefinition", 4, {b.x1, b.y1, b.x2, b.y2})
            .defineString(PropPixelDepth, 1, {t->depth})
            .defineString(PropComponents, 1, {t->alpha ? ComponentRGBA : ComponentRGB})
            .defineDouble("OfxImagePropPixelAspectRatio", 1, {1.0});
        *image = props->handle();
        // Ownership passes to this thread's job; the handle given out is the set's address.
        t_job->images.push_back(std::move(props));
        ++g_host.load()->imagesHeld_;
        return StatOK;
    }
    static OfxStatus clipReleaseImage(OfxPropertySetHandle image)
    {
        if (!t_job)
            return StatErrBadHandle;
        auto& images = t_job->images;
        // Searches only this thread's job, so an image fetched by another thread's render is not
        // found and gives bad handle.
        for (auto it = images.begin(); it != images.end(); ++it) {
            if ((*it)->handle() == image) {
                images.erase(it);
                --g_host.load()->imagesHeld_;
                return StatOK;
            }
        }
        return StatErrBadHandle;
    }
    static OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle clip, OfxTime, OfxRectD* bounds)
    {
        if (!clip || !bounds)
            return StatErrBadHandle;
        // Unsupported until setSourceRegion gives the clip a region; no clip has one by default.
        if (!clipOf(clip)->region)
            return StatErrUnsupported;
        *bounds = *clipOf(clip)->region;
        return StatOK;
    }
    // Reads the flag stored by setAbort: 1 when set, else 0.
    static int abort(OfxImageEffectHandle) { return g_host.load()->abort_.load() ? 1 : 0; }
    // No image memory is ever handed out, so allocation fails with StatErrMemory and the slots
    // taking a memory handle answer bad handle.
    static OfxStatus imageMemoryAlloc(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*) { return StatErrMemory; }
    static OfxStatus imageMemoryFree(OfxImageMemoryHandle) { return StatErrBadHandle; }
    static OfxStatus imageMemoryLock(OfxImageMemoryHandle, void**) { return StatErrBadHandle; }
    static OfxStatus imageMemoryUnlock(OfxImageMemoryHandle) { return StatErrBadHandle; }

    // ---- parameters ----
    static OfxStatus paramDefine(OfxParamSetHandle set, const char* type, const char* name,
                                 OfxPropertySetHandle* props)
    {
        ParamSet* ps = paramSetOf(set);
        if (!ps || !type || !name)
            return StatErrBadHandle;
        // Group and push-button parameters are accepted but get only the common properties and no
        // stored value.
        static const char* const known[] = {ParamTypeDouble, ParamTypeBoolean, ParamTypeChoice,
                                            ParamTypeRGB, ParamTypeGroup, ParamTypePushButton};
        bool isKnown = false;
        for (const char* k : known)
            isKnown = isKnown || std::strcmp(k, type) == 0;
        if (!isKnown)
            return StatErrUnknown;
        // Names are unique across the set, which is what lets ParamSet::find return the first
        // match.
        if (ps->find(name))
            return StatErrExists;
        auto p = std::make_unique<Param>();
        p->name = name;
        p->type = type;
        defineParamProps(*p);
        if (props)
            *props = p->props.handle();
        // params keeps definition order, and createInstance copies them in that order.
        ps->params.push_back(std::move(p));
        return StatOK;
    }
    static OfxStatus paramGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* param,
                                    OfxPropertySetHandle* props)
    {
        ParamSet* ps = paramSetOf(set);
        if (!ps || !name)
            return StatErrBadHandle;
        Param* p = ps->find(name);
        if (!p)
            return StatErrUnknown;
        if (param)
            *param = reinterpret_cast<OfxParamHandle>(p);
        if (props)
            *props = p->props.handle();
        return StatOK;
    }
    static OfxStatus paramSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* props)
    {
        if (!set || !props)
            return StatErrBadHandle;
        *props = paramSetOf(set)->props.handle();
        return StatOK;
    }
    static OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* props)
    {
        if (!param || !props)
            return StatErrBadHandle;
        *props = paramOf(param)->props.handle();
        return StatOK;
    }
    static OfxStatus paramGetValue(OfxParamHandle param, ...)
    {
        if (!param)
            return StatErrBadHandle;
        va_list args;
        va_start(args, param);
        const OfxStatus s = readValue(*paramOf(param), args);
        va_end(args);
        return s;
    }
    // The time is ignored: with no keys, the value at any time is the current one.
    static OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...)
    {
        if (!param)
            return StatErrBadHandle;
        va_list args;
        va_start(args, time);
        const OfxStatus s = readValue(*paramOf(param), args);
        va_end(args);
        return s;
    }
    // Derivative, integral and keyed writes are unsupported; the key slots below answer as for a
    // parameter with no keys.
    static OfxStatus paramGetDerivative(OfxParamHandle, OfxTime, ...) { return StatErrUnsupported; }
    static OfxStatus paramGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return StatErrUnsupported; }
    static OfxStatus paramSetValue(OfxParamHandle param, ...)
    {
        Param* p = paramOf(param);
        // Groups and push buttons have no value, so a write to them fails before any argument is
        // read.
        if (!p || !hasValue(*p))
            return StatErrBadHandle;
        va_list args;
        va_start(args, param);
        // Reads as many variadic arguments as the type holds: one double, three doubles for RGB,
        // or one int for boolean and choice.
        if (p->type == ParamTypeDouble) {
            p->value[0] = va_arg(args, double);
        } else if (p->type == ParamTypeRGB) {
            for (double& v : p->value)
                v = va_arg(args, double);
        } else {
            p->integer = va_arg(args, int);
        }
        va_end(args);
        // The write is counted and the hook runs before the plug-in is told, so a test can inspect
        // or change state in between. notifyChanged then calls the plug-in's main entry again
        // while it is still inside the action that wrote, and that status is what the write
        // returns.
        TestHost* host = g_host.load();
        ++host->pluginWrites_;
        if (host->options_.afterPluginWrite)
            host->options_.afterPluginWrite(p->name);
        // As hosts do: the plug-in hears of its own write at once.
        return host->notifyChanged(p->name, host->options_.pluginWritesAsUserEdits ? ChangeUserEdited
                                                                                   : ChangePluginEdited);
    }
    static OfxStatus paramSetValueAtTime(OfxParamHandle, OfxTime, ...) { return StatErrUnsupported; }
    // No parameter has keys: the count is always zero, any key index is bad, and deleting all keys
    // does nothing.
    static OfxStatus paramGetNumKeys(OfxParamHandle, unsigned int* n)
    {
        if (n)
            *n = 0;
        return StatOK;
    }
    static OfxStatus paramGetKeyTime(OfxParamHandle, unsigned int, OfxTime*) { return StatErrBadIndex; }
    static OfxStatus paramGetKeyIndex(OfxParamHandle, OfxTime, int, int*) { return StatFailed; }
    static OfxStatus paramDeleteKey(OfxParamHandle, OfxTime) { return StatErrBadIndex; }
    static OfxStatus paramDeleteAllKeys(OfxParamHandle) { return StatOK; }
    static OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return StatErrUnsupported; }
    static OfxStatus paramEditBegin(OfxParamSetHandle set, const char* name)
    {
        if (!set)
            return StatErrBadHandle;
        // Begin and end nest by depth; editNames keeps every name given, including those whose
        // block has ended.
        ++paramSetOf(set)->editDepth;
        paramSetOf(set)->editNames.push_back(name ? name : "");
        return StatOK;
    }
    static OfxStatus paramEditEnd(OfxParamSetHandle set)
    {
        // An end without a matching begin fails with bad handle and leaves the depth at zero.
        if (!set || paramSetOf(set)->editDepth == 0)
            return StatErrBadHandle;
        --paramSetOf(set)->editDepth;
        return StatOK;
    }

    // ---- messages ----
    static OfxStatus message(void*, const char* type, const char*, const char* format, ...)
    {
        // Text longer than the buffer is cut off by vsnprintf; a null format formats as empty.
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format ? format : "", args);
        va_end(args);
        TestHost* host = g_host.load();
        // Locked because plug-ins may post messages from several render threads at once;
        // messages() copies under the same mutex.
        std::lock_guard<std::mutex> lock(host->messageMutex_);
        host->messages_.push_back({type ? type : "", text});
        return StatOK;
    }

    static const void* fetchSuite(OfxPropertySetHandle, const char* name, int version)
    {
        // Built once on the first call and kept until the process exits, so the tables handed out
        // stay valid after any host is destroyed.
        static const OfxImageEffectSuiteV1 effect = {
            getPropertySet, getParamSet, clipDefine, clipGetHandle, clipGetPropertySet, clipGetImage,
            clipReleaseImage, clipGetRegionOfDefinition, abort, imageMemoryAlloc, imageMemoryFree,
            imageMemoryLock, imageMemoryUnlock,
        };
        static const OfxParameterSuiteV1 param = {
            paramDefine, paramGetHandle, paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
            paramGetValueAtTime, paramGetDerivative, paramGetIntegral, paramSetValue, paramSetValueAtTime,
            paramGetNumKeys, paramGetKeyTime, paramGetKeyIndex, paramDeleteKey, paramDeleteAllKeys,
            paramCopy, paramEditBegin, paramEditEnd,
        };
        static const OfxMessageSuiteV1 messages = {message};
        static const int placeholder = 0; // suites this host offers but no test calls
        // Answers null with no current host, a null name, any version other than 1, or a name the
        // test listed in missingSuites.
        if (!g_host.load() || !name || version != 1 || g_host.load()->options_.missingSuites.count(name))
            return nullptr;
        const std::string n = name;
        if (n == ImageEffectSuite)
            return &effect;
        if (n == PropertySuite)
            return PropertySet::suite();
        if (n == ParameterSuite)
            return &param;
        if (n == MessageSuite)
            return &messages;
        // These three answer non-null with the address of placeholder, so a presence check
        // succeeds, though it holds no function slots.
        if (n == MemorySuite || n == MultiThreadSuite || n == InteractSuite)
            return &placeholder;
        return nullptr;
    }
};

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
{
    thread_ = std::thread([this, limit, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a destructor that runs before the wait starts and spurious wakeups;
        // only a real timeout with done_ still false ends the process.
        if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "ofx test host: %s took longer than %lld ms\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            // _Exit ends at once without running destructors or atexit handlers, so a hung plug-in
            // thread cannot stall the exit.
            std::_Exit(124);
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // done_ is set under the mutex so the waiting thread cannot miss it between its check and
        // its wait; join then waits for that thread to leave.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

// Linear scan in definition order; null when no parameter has that name.
Param* ParamSet::find(const std::string& name) const
{
    for (const auto& p : params)
        if (p->name == name)
            return p.get();
    return nullptr;
}

TestHost::TestHost(HostOptions options) : options_(std::move(options))
{
    // The newest host becomes current; call() stores it again before every action in case another
    // host was made since.
    g_host = this;
    hostProps_.defineString(PropName, 1, {"com.norvo.test.ofxhost"})
        .defineString(PropLabel, 1, {"Linecast test host"})
        .defineInt("OfxImageEffectHostPropIsBackground", 1, {1})
        .defineInt(PropSupportsTiles, 1, {1})
        .defineString(PropSupportedContexts, 0, {ContextFilter})
        .defineString(PropSupportedPixelDepths, 0, {BitDepthByte, BitDepthShort, BitDepthFloat})
        .defineString(PropSupportedComponents, 0, {ComponentRGBA, ComponentRGB});
    // The record lives in the TestHost, so the pointer given to setHost stays valid for the host's
    // lifetime.
    hostRecord_.host = hostProps_.handle();
    hostRecord_.fetchSuite = Suites::fetchSuite;
}

TestHost::~TestHost()
{
    unloadBinary();
    // Clears g_host only if it still names this host, so destroying an older host leaves a newer
    // one current.
    TestHost* self = this;
    g_host.compare_exchange_strong(self, nullptr);
}

std::string TestHost::codeFileOf(const std::string& bundle)
{
    // For "/p/Blur.ofx.bundle": trailing slashes go, the last path part is "Blur.ofx.bundle", the
    // suffix goes, and the result is "/p/Blur.ofx.bundle/Contents/Linux-x86-64/Blur.ofx".
    std::string name = bundle;
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is kept.
    name = name.substr(name.rfind('/') + 1);
    const std::string suffix = ".bundle";
    // The suffix is removed only when something precedes it, so a name that is just ".bundle"
    // stays as it is.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return bundle + "/Contents/Linux-x86-64/" + name;
}

bool TestHost::loadBinary(const std::string& bundle, std::string* why)
{
    auto fail = [why](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    codeFile_ = codeFileOf(bundle);
    // RTLD_NOW resolves every symbol at once, so an unresolved reference fails here with dlerror's
    // text; RTLD_LOCAL keeps the plug-in's symbols out of later lookups.
    library_ = ::dlopen(codeFile_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
        return fail(std::string("dlopen: ") + ::dlerror());
    auto count = reinterpret_cast<int (*)()>(::dlsym(library_, "OfxGetNumberOfPlugins"));
    getPlugin_ = reinterpret_cast<OfxPlugin* (*)(int)>(::dlsym(library_, "OfxGetPlugin"));
    // After a failure past dlopen the library stays loaded, and unloadBinary or the destructor
    // closes it.
    if (!count || !getPlugin_)
        return fail("the binary lacks OfxGetNumberOfPlugins or OfxGetPlugin");
    numberOfPlugins_ = count();
    if (numberOfPlugins_ < 1)
        return fail("the binary holds no plug-in");
    // Only the first plug-in in the binary is checked and driven.
    plugin_ = getPlugin_(0);
    if (!plugin_ || !plugin_->pluginApi || std::strcmp(plugin_->pluginApi, ImageEffectPluginApi) != 0 ||
        plugin_->apiVersion != 1 || !plugin_->pluginIdentifier || !plugin_->setHost || !plugin_->mainEntry)
        return fail("the plug-in record is not an image-effect plug-in of API version 1");
    // setHost is the first call into the plug-in, handing it the record whose fetchSuite serves
    // the Suites tables.
    plugin_->setHost(&hostRecord_);
    return true;
}

bool TestHost::unloadBinary()
{
    // With nothing loaded, reports true without checking mappings.
    if (!library_)
        return true;
    // The effects are dropped before the library closes; a later createInstance needs describe and
    // describeInContext again.
    descriptor_.reset();
    contextDescriptor_.reset();
    instance_.reset();
    {
        // dlclose runs the library's teardown; if it takes longer than teardownLimit_, the
        // watchdog ends the process.
        Watchdog limit(teardownLimit_, "unloading the plug-in");
        ::dlclose(library_);
    }
    library_ = nullptr;
    plugin_ = nullptr;
    // The code is gone when no mapping of its file remains.
    return !Norvo::Test::mappedInThisProcess(codeFile_);
}

const OfxPlugin* TestHost::plugin(int index) const { return getPlugin_ ? getPlugin_(index) : nullptr; }

OfxStatus TestHost::call(const char* action, const void* handle, PropertySet* inArgs, PropertySet* outArgs)
{
    // Storing this host first means every suite callback made during the action reaches it.
    g_host = this;
    return plugin_->mainEntry(action, handle, inArgs ? inArgs->handle() : nullptr,
                              outArgs ? outArgs->handle() : nullptr);
}

OfxStatus TestHost::load() { return call(ActionLoad, nullptr, nullptr); }
OfxStatus TestHost::unload() { return call(ActionUnload, nullptr, nullptr); }

OfxStatus TestHost::describe()
{
    // Each call replaces the previous descriptor, discarding what was described into it.
    descriptor_ = newEffect(false);
    return call(ActionDescribe, descriptor_.get(), nullptr);
}

OfxStatus TestHost::describeInContext()
{
    contextDescriptor_ = newEffect(false);
    PropertySet in;
    in.defineString(PropContext, 1, {ContextFilter});
    // The context is passed in the in-arguments and is always the filter context.
    return call(ActionDescribeInContext, contextDescriptor_.get(), &in);
}

OfxStatus TestHost::createInstance()
{
    instance_ = newEffect(true);
    // Copying a Clip or Param copies its property set, which registers as a new live set with its
    // own handle.
    for (const auto& [name, clip] : contextDescriptor_->clips)
        instance_->clips[name] = std::make_unique<Clip>(*clip);
    for (const auto& p : contextDescriptor_->params.params) {
        auto copy = std::make_unique<Param>(*p);
        // The instance's values start at the defaults.
        if (p->type == ParamTypeDouble || p->type == ParamTypeRGB) {
            // E.g. an RGB default of {0.2, 0.4, 0.6} becomes value {0.2, 0.4, 0.6}; at most three
            // entries are copied.
            const auto def = p->props.numbers(ParamPropDefault);
            for (std::size_t i = 0; i < def.size() && i < 3; ++i)
                copy->value[i] = def[i];
        } else if (p->type == ParamTypeBoolean || p->type == ParamTypeChoice) {
            copy->integer = p->props.integer(ParamPropDefault).value_or(0);
        }
        instance_->params.params.push_back(std::move(copy));
    }
    return call(ActionCreateInstance, instance_.get(), nullptr);
}

OfxStatus TestHost::destroyInstance()
{
    // The instance is dropped whatever the plug-in answers.
    const OfxStatus s = call(ActionDestroyInstance, instance_.get(), nullptr);
    instance_.reset();
    return s;
}

OfxStatus TestHost::sendAction(const char* action, bool onInstance)
{
    PropertySet in;
    // The in-arguments are an empty set rather than null, so a plug-in that reads them gets
    // unknown-property answers instead of a null handle.
    return call(action, onInstance ? static_cast<void*>(instance_.get()) : descriptor_.get(), &in);
}

Param* TestHost::param(const std::string& name) const
{
    // Null before createInstance, after destroyInstance, or for an unknown name.
    return instance_ ? instance_->params.find(name) : nullptr;
}

void TestHost::setProjectSize(double width, double height, double pixelAspect)
{
    // Defining again overwrites both the value and the default that a property reset restores.
    instance_->props.defineDouble(PropProjectSize, 2, {width, height})
        .defineDouble(PropProjectPixelAspectRatio, 1, {pixelAspect});
}

void TestHost::setSourceRegion(OfxRectD region, double pixelAspect)
{
    // at() throws std::out_of_range if the instance has no source clip.
    Clip& source = *instance_->clips.at(SourceClip);
    source.region = region;
    source.props.defineDouble(ImagePropPixelAspectRatio, 1, {pixelAspect});
}

OfxStatus TestHost::notifyChanged(const std::string& name, const char* reason)
{
    // Counts every instance-changed sent, including those caused by the plug-in's own writes.
    ++instanceChangedCalls_;
    PropertySet in;
    in.defineString(PropType, 1, {TypeParameter})
        .defineString(PropName, 1, {name})
        .defineString(PropChangeReason, 1, {reason})
        .defineDouble(PropTime, 1, {0})
        .defineDouble("OfxImageEffectPropRenderScale", 2, {1, 1});
    return call(ActionInstanceChanged, instance_.get(), &in);
}

OfxStatus TestHost::userEdits(const std::vector<std::string>& names)
{
    PropertySet in;
    in.defineString(PropChangeReason, 1, {ChangeUserEdited});
    // A failing end status wins, else the last failing instance-changed status, else begin's
    // status; StatReplyDefault counts as success. E.g. begin OK, "a" StatFailed, "b" OK and end
    // StatReplyDefault give StatFailed.
    OfxStatus s = call(ActionBeginInstanceChanged, instance_.get(), &in);
    for (const auto& name : names) {
        const OfxStatus changed = notifyChanged(name, ChangeUserEdited);
        if (changed != StatOK && changed != StatReplyDefault)
            s = changed;
    }
    const OfxStatus end = call(ActionEndInstanceChanged, instance_.get(), &in);
    return end != StatOK && end != StatReplyDefault ? end : s;
}

OfxStatus TestHost::userEditUnbatched(const std::string& name) { return notifyChanged(name, ChangeUserEdited); }

OfxStatus TestHost::render(double time, OfxRectI window, TestImage& source, TestImage& output)
{
    RenderJob job;
    job.source = &source;
    job.output = &output;
    // The job lives in this stack frame, so t_job is cleared before returning; images left
    // unreleased are freed with it.
    t_job = &job;
    PropertySet in;
    in.defineDouble(PropTime, 1, {time})
        .defineInt(PropRenderWindow, 4, {window.x1, window.y1, window.x2, window.y2})
        .defineDouble("OfxImageEffectPropRenderScale", 2, {1, 1})
        .defineString("OfxImageEffectPropFieldToRender", 1, {"OfxImageFieldNone"});
    const OfxStatus s = call(ActionRender, instance_.get(), &in);
    t_job = nullptr;
    return s;
}

std::vector<HostMessage> TestHost::messages() const
{
    std::lock_guard<std::mutex> lock(messageMutex_);
    // Returns a copy taken under the lock, so the caller may read it while renders keep posting.
    return messages_;
}

} // namespace Norvo::OfxTest
