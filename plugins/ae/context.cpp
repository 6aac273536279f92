/*
 * Gives each host command lazy access to host suites through the basic suite in in_data. Each
 * suite is cached by name and version, and all of them are released when the context ends. A suite
 * that cannot be acquired throws an int error code instead of returning null, so the accessors can
 * return references.
 */
#include "plugins/ae/context.h"

#include <cstdio>
#include <cstring>

namespace Norvo::AEPlugin {

CommandContext::~CommandContext()
{
    SPBasicSuite* basic = in_data ? in_data->pica_basicP : nullptr;
    if (!basic)
        return;
    // Suites are released in reverse order of acquisition. Without in_data or a basic suite the
    // list is empty, since acquire throws in that case.
    for (auto it = acquired_.rbegin(); it != acquired_.rend(); ++it)
        basic->ReleaseSuite(it->name, it->version);
}

void tellUser(PF_OutData* out_data, const std::string& text)
{
    if (!out_data)
        return;
    // snprintf with the buffer's size cuts the text to fit and always ends it with a NUL.
    std::snprintf(out_data->return_msg, sizeof out_data->return_msg, "%s", text.c_str());
    // OR keeps flags already set, such as PF_OutFlag_I_DO_DIALOG during global setup.
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
}

void CommandContext::tellUser(const std::string& text) { AEPlugin::tellUser(out_data, text); }

const void* CommandContext::acquire(const char* name, int32_t version)
{
    // Suites are matched by version and by the name's characters, not its pointer. A repeated
    // request returns the cached suite without acquiring it again, so each suite is released
    // exactly once.
    for (const Acquired& a : acquired_)
        if (a.version == version && std::strcmp(a.name, name) == 0)
            return a.suite;
    SPBasicSuite* basic = in_data ? in_data->pica_basicP : nullptr;
    const void* suite = nullptr;
    if (!basic || basic->AcquireSuite(name, version, &suite) != kSPNoError || !suite)
        throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM);
    // If recording the suite throws, it is released at once, because the destructor would not know
    // about it.
    try {
        acquired_.push_back({name, version, suite});
    } catch (...) {
        basic->ReleaseSuite(name, version);
        throw;
    }
    return suite;
}

const PF_HandleSuite1& CommandContext::handleSuite()
{
    return *static_cast<const PF_HandleSuite1*>(acquire(kPFHandleSuite, kPFHandleSuiteVersion1));
}

const PF_ANSICallbacksSuite1& CommandContext::ansiSuite()
{
    return *static_cast<const PF_ANSICallbacksSuite1*>(acquire(kPFANSISuite, kPFANSISuiteVersion1));
}

const PF_ParamUtilsSuite3& CommandContext::paramUtilsSuite()
{
    return *static_cast<const PF_ParamUtilsSuite3*>(acquire(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion3));
}

const AEGP_UtilitySuite3& CommandContext::utilitySuite()
{
    return *static_cast<const AEGP_UtilitySuite3*>(acquire(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion3));
}

} // namespace Norvo::AEPlugin
