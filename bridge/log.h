#pragma once
// The bridge's own log (the thunk log). The same code runs inside the host
// plug-ins, which have no Qt, so it writes its file directly: every line is
// appended by opening, writing and closing the file, so plug-in and filter
// application can share one file and nothing is lost when a process dies.

#include <string>

namespace Norvo::VRPC {

// Both paths are cut to 2047 characters.
void setLogPaths(const std::string& thunkLogPath, const std::string& appLogPath);
std::string thunkLogPath();
std::string appLogPath();

// 'S' in the filter application (the start value), 'M' in a plug-in.
void setLogSide(char side);

// The identifier of the bundle whose product and version head an error line.
void setBundleIdentifier(const std::string& identifier);

// Trace lines only while NORVO_RPC_LOG is on; warnings always. Both get the
// "[S]: " or "[M]: " prefix; the message supplies its own line end.
void traceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warnLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Errors: the product and version block, the message, then the alert.
void errorLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether trace lines are written; read once from NORVO_RPC_LOG.
bool traceEnabled();
// The NORVO_RPC_LOG rule for one value (nullptr: the variable is unset).
bool traceSwitchFromValue(const char* value);

// Shows the text to the user in an alert titled "VRPC Error" with one "Ok"
// button, through the process's alert handler; never blocks the caller.
void showStringToUser(const std::string& text);

// A value of the info dictionary of the bundle with the configured
// identifier, or the bracketed fallback text.
std::string bundleInfoString(const std::string& key);
// "[M] Product: \t<executable>\nVersion: \t\t<version>\n".
std::string bundleVersionText();

// True while the process exists (a zombie counts as gone).
bool processAlive(long long pid);

} // namespace Norvo::VRPC
