/*
 * Writes the bridge's log lines and error alerts. One process-wide LogState, guarded by its mutex,
 * holds the log paths, the side letter and the bundle identifier. The setters change it, and every
 * writer copies what it needs under the lock and formats outside it. traceLog and warnLog add the
 * side prefix through writePrefixed. errorLog puts the product and version block first, writes the
 * line, then shows the same text in an alert. Every line ends in writeLine, which opens, appends
 * to and closes the thunk log for each line.
 */
#include "log.h"

#include "platform/alert.h"
#include "platform/bundle.h"
#include "platform/process.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace Norvo::VRPC {
namespace {

// setLogPaths keeps at most this many characters of each path.
constexpr std::size_t kPathLimit = 2047;
// Longer lines are cut by snprintf and vsnprintf to fit, terminator included.
constexpr std::size_t kLineBuffer = 4096;

struct LogState {
    std::mutex mutex;
    std::string thunkPath;
    std::string appPath;
    std::string bundleId = "com.norvo.linecastartistic.bundle";
    char side = 'S';
};

LogState& state()
{
    // A function-local static is built on the first call, and the language makes that construction
    // thread-safe.
    static LogState s;
    return s;
}

// A hook for debugging: every finished line passes through here.
void debugHook(const char*) {}

void writeLine(const char* line)
{
    debugHook(line);
    const std::string path = thunkLogPath();
    // While no path is set, every line is dropped with this notice on stderr.
    if (path.empty()) {
        std::fputs("!!! Log file for thunk is not set !!!\n", stderr);
        return;
    }
    // One write on a file opened for appending: lines of concurrent writers,
    // and of both processes, stay whole.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    // A file that cannot be opened drops the line without a notice.
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, line, std::strlen(line));
    (void)written;
    ::close(fd);
}

void writePrefixed(const char* format, va_list args)
{
    char line[kLineBuffer];
    char side;
    {
        // Only the side letter is copied under the lock, so formatting and the file write run
        // without holding the mutex.
        std::lock_guard<std::mutex> lock(state().mutex);
        side = state().side;
    }
    // The prefix is always five bytes ("[S]: "), so head is 5 and the message gets the remaining
    // 4091 bytes.
    const int head = std::snprintf(line, sizeof line, "[%c]: ", side);
    std::vsnprintf(line + head, sizeof line - static_cast<std::size_t>(head), format, args);
    writeLine(line);
}

} // namespace

void setLogPaths(const std::string& thunkLogPath, const std::string& appLogPath)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().thunkPath = thunkLogPath.substr(0, kPathLimit);
    state().appPath = appLogPath.substr(0, kPathLimit);
}

std::string thunkLogPath()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().thunkPath;
}

std::string appLogPath()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().appPath;
}

void setLogSide(char side)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().side = side;
}

void setBundleIdentifier(const std::string& identifier)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().bundleId = identifier;
}

bool traceSwitchFromValue(const char* value)
{
    // An unset variable turns tracing off.
    if (!value)
        return false;
    switch (value[0]) {
    case '0': case 'N': case 'n':
        return false;
    case 'O': case 'o':
        // "on" is true, while "off" or "OFF" is false; "1" or "yes" fall to the default and are
        // true.
        return value[1] != 'F' && value[1] != 'f';
    default:
        return true;
    }
}

bool traceEnabled()
{
    static std::once_flag once;
    static bool enabled = false;
    // The variable is read once, so later changes to NORVO_RPC_LOG have no effect.
    std::call_once(once, [] { enabled = traceSwitchFromValue(std::getenv("NORVO_RPC_LOG")); });
    return enabled;
}

void traceLog(const char* format, ...)
{
    if (!traceEnabled())
        return;
    va_list args;
    va_start(args, format);
    writePrefixed(format, args);
    va_end(args);
}

void warnLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    writePrefixed(format, args);
    va_end(args);
}

void errorLog(const char* format, ...)
{
    char line[kLineBuffer];
    const std::string version = bundleVersionText();
    // snprintf returns the length it would have written, so pos is clamped to 4094, leaving
    // line[pos] and line[pos + 1] inside the buffer. For example, a 60-byte block and a 20-byte
    // message give '\n' at 80 and '\0' at 81.
    int used = std::snprintf(line, sizeof line - 1, "%s\n", version.c_str());
    if (used < 0)
        used = 0;
    std::size_t pos = std::min<std::size_t>(static_cast<std::size_t>(used), sizeof line - 2);
    va_list args;
    va_start(args, format);
    // Leave room for the final "\n" and the terminator.
    const int msg = std::vsnprintf(line + pos, sizeof line - 1 - pos, format, args);
    va_end(args);
    if (msg > 0)
        pos = std::min(pos + static_cast<std::size_t>(msg), sizeof line - 2);
    line[pos] = '\n';
    line[pos + 1] = '\0';
    writeLine(line);
    // The alert gets the text without the line end that the file needed.
    line[pos] = '\0';
    showStringToUser(line);
}

void showStringToUser(const std::string& text)
{
    // This trace line reaches the log only while tracing is on.
    traceLog("Show string to user: %s\n", text.c_str());
    Platform::showAlert("VRPC Error", text);
}

std::string bundleInfoString(const std::string& key)
{
    std::string id;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        id = state().bundleId;
    }
    const auto bundle = Platform::Bundle::loadedWithIdentifier(id);
    // Each fallback names the step that failed; errorLog embeds it in the version block.
    if (!bundle)
        return "[no bundle]";
    if (!bundle->info())
        return "[no info]";
    const auto it = bundle->info()->find(key);
    if (it == bundle->info()->end())
        return "[No value for " + key + "]";
    if (!it->second.isString)
        return "[not a string]";
    return it->second.text;
}

std::string bundleVersionText()
{
    return "[M] Product: \t" + bundleInfoString("CFBundleExecutable") + "\nVersion: \t\t" +
           bundleInfoString("CFBundleVersion") + "\n";
}

bool processAlive(long long pid) { return Platform::processAlive(pid); }

} // namespace Norvo::VRPC
