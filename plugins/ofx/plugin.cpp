// The OpenFX plug-in's two exported functions, its plug-in record and the
// entry point through which the host sends every action.

#include "plugins/ofx/changes.h"
#include "plugins/ofx/host_suites.h"
#include "plugins/ofx/identity.h"
#include "plugins/ofx/ofx_api.h"
#include "plugins/ofx/param_defs.h"
#include "plugins/ofx/render.h"

#include "bridge/log.h"
#include "plugins/master/connection.h"

#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace Norvo::OFX {

std::string effectLabel()
{
    const std::string name = kEffectName;
    const std::size_t prefix = std::strlen(kLabelDroppedPrefix);
    return name.compare(0, prefix, kLabelDroppedPrefix) == 0 ? name.substr(prefix) : name;
}

std::string pluginIdentifier()
{
    std::string id = kIdentifierPrefix;
    for (char c : effectLabel())
        if (c != ' ')
            id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return id;
}

namespace {

// Built when the bundle is loaded, before any export is called.
const std::string g_identifier = pluginIdentifier();

OfxStatus entryPoint(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                     OfxPropertySetHandle outArgs);

OfxPlugin g_plugin = {
    Api::ImageEffectPluginApi, 1, g_identifier.c_str(), kVersionMajor, kVersionMinor, setHost, entryPoint,
};

// Classifies the exception in flight; one warning line each. A failure of
// the plug-in's own is also told to the user through the host, on `effect`.
OfxStatus exceptionToStatus(const void* effect)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        VRPC::warnLog("Out Of Memory error\n");
        tellHost(effect, "not enough memory");
        return Api::StatErrMemory;
    } catch (const std::exception& e) {
        VRPC::warnLog("Exception caught: %s\n", e.what());
        tellHost(effect, e.what());
        return Api::StatErrUnknown;
    } catch (int code) {
        VRPC::warnLog("Exception caught errcode = %d\n", code);
        return code;
    } catch (...) {
        VRPC::warnLog("Unknown exception caught\n");
        return Api::StatErrUnknown;
    }
}

OfxStatus describe(OfxImageEffectHandle effect)
{
    if (!fetchHostSuites())
        return Api::StatErrMissingHostFeature;
    OfxPropertySetHandle props = nullptr;
    suites().effect->getPropertySet(effect, &props);
    setStrings(props, Api::PropSupportedPixelDepths, {Api::BitDepthByte, Api::BitDepthShort, Api::BitDepthFloat});
    setString(props, Api::PropLabel, 0, effectLabel().c_str());
    setString(props, Api::PluginPropGrouping, 0, kGrouping);
    setStrings(props, Api::PropSupportedContexts, {Api::ContextFilter});
    const std::string description = std::string("OpenFX plugin for ") + kEffectName;
    setString(props, Api::PropPluginDescription, 0, description.c_str());
    setString(props, Api::PluginRenderThreadSafety, 0, Api::RenderFullySafe);
    setInt(props, Api::PluginPropHostFrameThreading, 0, 0);
    setInt(props, Api::PropSupportsTiles, 0, 0);
    return Api::StatOK;
}

OfxStatus dispatch(const char* action, OfxImageEffectHandle effect, OfxPropertySetHandle inArgs)
{
    const auto is = [action](const char* name) { return std::strcmp(action, name) == 0; };
    if (is(Api::ActionLoad)) {
        Master::setPluginIdentity({kBundleIdentifier, kChildApplication});
        // A failed start is tried again by a later load once a few seconds
        // have passed, as by any later request.
        if (Master::connectionForRequest())
            return Api::StatOK;
        reportError(nullptr, std::string("The filter application ") + kChildApplication +
                                 " could not be started: " + Master::connectionFailure());
        return Api::StatFailed;
    }
    if (is(Api::ActionUnload) || is(Api::ActionDestroyInstance)) {
        if (is(Api::ActionDestroyInstance))
            removeInstance(effect);
        return Api::StatOK;
    }
    if (is(Api::ActionDescribe))
        return describe(effect);
    using Handler = OfxStatus (*)(OfxImageEffectHandle, OfxPropertySetHandle);
    static const std::pair<const char*, Handler> handlers[] = {
        {Api::ActionDescribeInContext, describeInContext},
        {Api::ActionCreateInstance, [](OfxImageEffectHandle e, OfxPropertySetHandle) { return create_instance(e); }},
        {Api::ActionBeginInstanceChanged, beginInstanceChanged},
        {Api::ActionInstanceChanged, instanceChanged},
        {Api::ActionEndInstanceChanged, [](OfxImageEffectHandle e, OfxPropertySetHandle) { return endInstanceChanged(e); }},
        {Api::ActionRender, render},
    };
    for (const auto& [name, handler] : handlers) {
        if (!is(name))
            continue;
        // Every one of these calls the host's suites: a host that skipped
        // describe, or lacks a suite, gets the missing-feature status.
        if (!fetchHostSuites())
            return Api::StatErrMissingHostFeature;
        return handler(effect, inArgs);
    }
    VRPC::traceLog("ignored action = %s\n", action);
    return Api::StatReplyDefault;
}

OfxStatus entryPoint(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                     OfxPropertySetHandle /*outArgs*/)
{
    if (!action)
        return Api::StatReplyDefault;
    VRPC::traceLog("entryPoint(), action = %s\n", action);
    try {
        auto* effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
        return dispatch(action, effect, inArgs);
    } catch (...) {
        return exceptionToStatus(handle);
    }
}

} // namespace
} // namespace Norvo::OFX

extern "C" {

__attribute__((visibility("default"))) int OfxGetNumberOfPlugins()
{
    Norvo::VRPC::setLogSide('M');
    return 1;
}

__attribute__((visibility("default"))) OfxPlugin* OfxGetPlugin(int index)
{
    return index == 0 ? &Norvo::OFX::g_plugin : nullptr;
}

} // extern "C"
