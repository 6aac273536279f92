#pragma once
// The plug-in's two log files: its own bridge log (the thunk log, where the
// plug-in's and the bridge's lines go) and the filter application's log,
// whose path the child gets as its third start argument. Both lie in the
// user's log folder and share one number per host process.

#include <pthread.h>
#include <string>

namespace Norvo::AEPlugin {

// "<user state folder>/NORVO/Logs", where the filter application's own
// locations put the user's logs.
std::string appSupportDirectory();
// Creates the folder with its missing parents; a failure shows when a line
// is written.
void makeLogDirectory(const std::string& path);

// The number of the next pair of log files in `dir`: one above the highest
// number of the "Norvo_<n>.log" and "NorvoRPC_<n>.log" files there, 1 when
// there are none. Before that, the files with the lowest numbers are
// removed until fewer than 50 remain. -1 when `dir` cannot be listed.
long rotateLogFiles(const std::string& dir);

// Chooses both paths at the first call of the process (and never again),
// hands them to the bridge log and writes them to standard error.
// Safe when the first calls come on several threads at once.
void setupPluginLogs();

// A thread's identifier as the log lines show it: hexadecimal, "0x" first.
std::string threadIdText(pthread_t thread);

} // namespace Norvo::AEPlugin
