/*
 * Chooses and prepares the plug-in's two log files. It finds the user's log folder and creates it,
 * lists the numbered log files there and deletes the lowest-numbered ones, then picks the next
 * number for both files. setupPluginLogs does this under a mutex only while the bridge log lacks
 * either path, then hands the pair to the bridge, so later calls reuse the first choice.
 */
#include "plugins/ae/plugin_logs.h"

#include "bridge/log.h"
#include "kernel/product_constants.h"
#include "platform/user_dirs.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <locale>
#include <mutex>
#include <set>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace Norvo::AEPlugin {
namespace {

// Longer paths are cut short by snprintf.
constexpr std::size_t kPathBuffer = 2048;
// Files of both prefixes count together toward this limit.
constexpr std::size_t kKeptFiles = 49; // fewer than 50 numbered files remain

constexpr char kAppLogPrefix[] = "Norvo_";
constexpr char kThunkLogPrefix[] = "NorvoRPC_";
constexpr char kLogSuffix[] = ".log";

// The number in a log file's name: digits right after one of the two
// prefixes that end exactly four characters (the suffix's length) before
// the end of the name. The suffix itself is not compared.
bool logFileNumber(const std::string& name, long* number)
{
    // 11 is the shortest possible name: "Norvo_", one digit and four more characters.
    if (name.size() < 11)
        return false;
    std::size_t start;
    // rfind at position 0 tests for a prefix. "NorvoRPC_" does not begin with "Norvo_", so the two
    // tests never overlap.
    if (name.rfind(kAppLogPrefix, 0) == 0)
        start = sizeof kAppLogPrefix - 1;
    else if (name.rfind(kThunkLogPrefix, 0) == 0)
        start = sizeof kThunkLogPrefix - 1;
    else
        return false;
    const char* begin = name.c_str() + start;
    char* end = nullptr;
    errno = 0;
    // strtol accepts a sign, so "Norvo_-3.log" yields -3. "Norvo_12a.log" is rejected because the
    // digits end at 'a' rather than four characters before the end.
    const long n = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || end != name.c_str() + name.size() - 4)
        return false;
    *number = n;
    return true;
}

std::string logPath(const std::string& dir, const char* prefix, long number)
{
    char path[kPathBuffer];
    // For example, dir "/x", the thunk prefix and 7 give "/x/NorvoRPC_7.log".
    std::snprintf(path, sizeof path, "%s/%s%ld%s", dir.c_str(), prefix, number, kLogSuffix);
    return path;
}

} // namespace

std::string appSupportDirectory()
{
    const std::string state = Platform::xdgBaseDirectory(Platform::XdgBase::State, Platform::homeDirectory());
    // Adjacent literal concatenation: the organization macro must expand to a string literal.
    return state + "/" LINECAST_ORGANIZATION_NAME "/Logs";
}

void makeLogDirectory(const std::string& path)
{
    // The error_code overload reports failure here instead of throwing, and the error is dropped.
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}

long rotateLogFiles(const std::string& dir)
{
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return -1;
    // Sorted lowest number first. Both files of one number are separate entries, ordered by name.
    std::set<std::pair<long, std::string>> found; // by number, then by name
    while (const dirent* entry = ::readdir(listing)) {
        long number;
        if (logFileNumber(entry->d_name, &number))
            found.emplace(number, entry->d_name);
    }
    ::closedir(listing);

    // Removes the lowest numbers first: 60 files leave 49. A failed unlink still removes the file
    // from the count.
    while (found.size() > kKeptFiles) {
        ::unlink((dir + "/" + found.begin()->second).c_str());
        found.erase(found.begin());
    }
    if (found.empty())
        return 1;
    const long highest = found.rbegin()->first;
    // Saturates at LONG_MAX, which then reuses the highest number.
    return highest < LONG_MAX ? highest + 1 : highest;
}

void setupPluginLogs()
{
    const std::string dir = appSupportDirectory();
    makeLogDirectory(dir);
    static std::mutex choosing;
    std::string thunk, app;
    {
        // Checking the bridge's paths and setting them happen under one lock, so concurrent first
        // calls choose a single pair.
        std::lock_guard<std::mutex> lock(choosing);
        thunk = VRPC::thunkLogPath();
        app = VRPC::appLogPath();
        if (thunk.empty() || app.empty()) {
            // A -1 from a folder that cannot be listed gives names ending in "-1.log".
            const long n = rotateLogFiles(dir);
            thunk = logPath(dir, kThunkLogPrefix, n);
            app = logPath(dir, kAppLogPrefix, n);
            VRPC::setLogPaths(thunk, app);
        }
    }
    // Printed on every call, outside the lock.
    std::fprintf(stderr, "\n* * *\nThunk log: %s\nAppLog: %s\n* * *\n", thunk.c_str(), app.c_str());
}

std::string threadIdText(pthread_t thread)
{
    std::ostringstream text;
    // The classic locale keeps the digits free of locale-specific formatting.
    text.imbue(std::locale::classic());
    text << reinterpret_cast<const void*>(thread);
    return text.str();
}

} // namespace Norvo::AEPlugin
