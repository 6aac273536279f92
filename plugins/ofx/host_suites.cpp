/*
 * Keeps the host record and the suite table fetched from it in one process-wide state behind a
 * mutex. setHost stores the record and starts the fetch, fetchHostSuites fills the table on its
 * first call with a host, and suites() hands the table to every other function here. The property
 * readers and writers dereference the property suite without checking it, so they need a completed
 * fetch first. Errors go to the bridge log and then to the host's message suite, or to standard
 * error when there is none.
 */
#include "host_suites.h"

#include "bridge/log.h"

#include <cstdio>
#include <mutex>

namespace Norvo::OFX {
namespace {

// The single shared state: the host record, whether the table has been filled, and the table
// itself, all guarded by `mutex`.
struct HostState {
    std::mutex mutex;
    OfxHost* host = nullptr;
    bool fetched = false;
    HostSuites suites;
};

HostState& state()
{
    // A function-local static is built on first use, so the state exists before any global
    // constructor could need it.
    static HostState s;
    return s;
}

} // namespace

void setHost(OfxHost* host)
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().host = host;
    }
    fetchHostSuites();
}

bool fetchHostSuites()
{
    HostState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.host)
        return false;
    // Once filled, the table stays as it is; a later host record does not cause a second fetch.
    if (!s.fetched) {
        auto fetch = [&](const char* name) {
            // A host record without a fetch function gives null for every suite, which leaves the
            // four required suites absent and the result false.
            return s.host->fetchSuite ? s.host->fetchSuite(s.host->host, name, 1) : nullptr;
        };
        s.suites.effect = static_cast<const OfxImageEffectSuiteV1*>(fetch(Api::ImageEffectSuite));
        s.suites.property = static_cast<const OfxPropertySuiteV1*>(fetch(Api::PropertySuite));
        s.suites.param = static_cast<const OfxParameterSuiteV1*>(fetch(Api::ParameterSuite));
        s.suites.message = static_cast<const OfxMessageSuiteV1*>(fetch(Api::MessageSuite));
        s.suites.memory = fetch(Api::MemorySuite);
        s.suites.multiThread = fetch(Api::MultiThreadSuite);
        s.suites.interact = fetch(Api::InteractSuite);
        // Marked fetched even when some suites came back null, so a failing host is asked only
        // once.
        s.fetched = true;
    }
    const HostSuites& f = s.suites;
    // The memory, multi-thread and interact suites are fetched but not needed for a true result.
    return f.effect && f.property && f.param && f.message;
}

const HostSuites& suites() { return state().suites; }

// ---- properties ---------------------------------------------------------------------

std::optional<std::string> getString(OfxPropertySetHandle props, const char* name, int index)
{
    char* value = nullptr;
    // A success status with a null string still counts as no value; otherwise the host's string is
    // copied into the result.
    if (suites().property->propGetString(props, name, index, &value) != Api::StatOK || !value)
        return std::nullopt;
    return std::string(value);
}

std::optional<int> getInt(OfxPropertySetHandle props, const char* name, int index)
{
    int value = 0;
    if (suites().property->propGetInt(props, name, index, &value) != Api::StatOK)
        return std::nullopt;
    return value;
}

std::optional<double> getDouble(OfxPropertySetHandle props, const char* name, int index)
{
    double value = 0;
    if (suites().property->propGetDouble(props, name, index, &value) != Api::StatOK)
        return std::nullopt;
    return value;
}

std::optional<void*> getPointer(OfxPropertySetHandle props, const char* name, int index)
{
    void* value = nullptr;
    if (suites().property->propGetPointer(props, name, index, &value) != Api::StatOK)
        return std::nullopt;
    return value;
}

std::optional<OfxRectI> getRectI(OfxPropertySetHandle props, const char* name)
{
    // All four values are read with one call, in the order x1, y1, x2, y2.
    int v[4] = {0, 0, 0, 0};
    if (suites().property->propGetIntN(props, name, 4, v) != Api::StatOK)
        return std::nullopt;
    return OfxRectI{v[0], v[1], v[2], v[3]};
}

OfxStatus setString(OfxPropertySetHandle props, const char* name, int index, const char* value)
{
    return suites().property->propSetString(props, name, index, value);
}

OfxStatus setInt(OfxPropertySetHandle props, const char* name, int index, int value)
{
    return suites().property->propSetInt(props, name, index, value);
}

OfxStatus setDouble(OfxPropertySetHandle props, const char* name, int index, double value)
{
    return suites().property->propSetDouble(props, name, index, value);
}

void setStrings(OfxPropertySetHandle props, const char* name, const std::vector<const char*>& values)
{
    // Each string's status is ignored, so a failed index does not stop the later ones.
    for (std::size_t i = 0; i < values.size(); ++i)
        setString(props, name, static_cast<int>(i), values[i]);
}

// ---- messages ------------------------------------------------------------------------

void reportError(const void* effect, const std::string& text)
{
    // Always logged first, whatever happens with the host.
    VRPC::warnLog("%s\n", text.c_str());
    // Standard error, with the effect's name as prefix, is used only when no message suite was
    // fetched.
    if (!tellHost(effect, text))
        std::fprintf(stderr, "LinecastClassic: %s\n", text.c_str());
}

bool tellHost(const void* effect, const std::string& text)
{
    const OfxMessageSuiteV1* message = suites().message;
    if (!message)
        return false;
    // The text goes in as the argument of a "%s" format, so a percent sign in it is printed rather
    // than read as a format directive. No message id is given.
    message->message(const_cast<void*>(effect), Api::MessageError, nullptr, "%s", text.c_str());
    return true;
}

} // namespace Norvo::OFX
