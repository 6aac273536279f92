#pragma once
// What the plug-in knows of its host: the host record from the set-host
// function and the suites fetched from it once per process, with small
// readers and writers of properties on top of the property suite.

#include "plugins/ofx/ofx_api.h"

#include <optional>
#include <string>
#include <vector>

namespace Norvo::OFX {

struct HostSuites {
    const OfxImageEffectSuiteV1* effect = nullptr;
    const OfxPropertySuiteV1* property = nullptr;
    const OfxParameterSuiteV1* param = nullptr;
    const OfxMessageSuiteV1* message = nullptr;
    const void* memory = nullptr;
    const void* multiThread = nullptr;
    const void* interact = nullptr;
};

// The set-host function of the plug-in record.
void setHost(OfxHost* host);
// Fetches the seven suites once (version 1 each). True when the image-effect,
// property, parameter and message suites are all there.
bool fetchHostSuites();
// The suites as fetched; all null before the first fetch.
const HostSuites& suites();

// ---- properties ---------------------------------------------------------------

// Each reader gives nothing when the host cannot read the property.
std::optional<std::string> getString(OfxPropertySetHandle props, const char* name, int index = 0);
std::optional<int> getInt(OfxPropertySetHandle props, const char* name, int index = 0);
std::optional<double> getDouble(OfxPropertySetHandle props, const char* name, int index = 0);
std::optional<void*> getPointer(OfxPropertySetHandle props, const char* name, int index = 0);
// Four ints x1, y1, x2, y2.
std::optional<OfxRectI> getRectI(OfxPropertySetHandle props, const char* name);

// Writers pass the host's status on.
OfxStatus setString(OfxPropertySetHandle props, const char* name, int index, const char* value);
OfxStatus setInt(OfxPropertySetHandle props, const char* name, int index, int value);
OfxStatus setDouble(OfxPropertySetHandle props, const char* name, int index, double value);
// Index 0, 1, ... of a list of strings.
void setStrings(OfxPropertySetHandle props, const char* name, const std::vector<const char*>& values);

// ---- messages --------------------------------------------------------------------

// An error the user must see: the bridge log, and the host's message suite
// (on `effect`, which may be null), or standard error for a host without one.
void reportError(const void* effect, const std::string& text);
// The same through the host's message suite alone; false without one.
bool tellHost(const void* effect, const std::string& text);

} // namespace Norvo::OFX
