#pragma once
// A host program run as a user runs it, in a real process: started through
// the shell (which first applies limits such as "ulimit -v ..."), its
// standard error kept in a file; and what a test watches meanwhile: text
// showing up in a file, the processes that still use a folder.

#include "platform/process.h"

#include "tests/support/proc_stat.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <filesystem>
#include <ios>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::Test {

class HostProcess {
public:
    // `limits`: shell commands run first ("ulimit ..."), or nothing.
    HostProcess(const TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                const std::string& limits = "")
        : errors_(dir.file("host-errors-" + std::to_string(++count_)))
    {
        std::vector<std::string> shellArgs = {
            "-c", limits + (limits.empty() ? "" : "; ") + "exec \"$0\" \"$@\" 2>\"" + errors_ + "\"", program};
        shellArgs.insert(shellArgs.end(), args.begin(), args.end());
        process_ = Platform::ChildProcess::start("/bin/sh", shellArgs);
    }
    int pid() const { return process_.pid(); }
    void signal(int sig) { process_.signal(sig); }
    // The exit status (-1 when it did not end within `limit`).
    int wait(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto status = process_.wait(limit);
        return status ? *status : -1;
    }
    std::string errors() const { return readFile(errors_); }

private:
    static inline int count_ = 0;
    std::string errors_;
    Platform::ChildProcess process_;
};

// Waits until `file` holds `text`; false when it does not within `limit`.
inline bool waitForText(const std::string& file, const std::string& text,
                        std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (readFile(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Whether a process still runs with `path` in its command line: a filter
// application has its connection's base name there.
inline bool processUses(const std::string& path)
{
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line;
        try {
            line = readFile((e.path() / "cmdline").string());
        } catch (const std::ios_base::failure&) {
            continue; // it ended while its file was read
        }
        if (line.find(path) != std::string::npos && procStat(std::stoi(name)).state != 'Z')
            return true;
    }
    return false;
}

inline bool waitUnused(const std::string& path, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (processUses(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The lines `program` wrote as its own (each begins "<program>: "), among
// the lines of the code it loads, which may end without a line break.
inline std::vector<std::string> ownLines(const std::string& errors, const std::string& program)
{
    const std::string head = program + ": ";
    std::vector<std::string> lines;
    for (auto at = errors.find(head); at != std::string::npos; at = errors.find(head, at + 1))
        lines.push_back(errors.substr(at, errors.find('\n', at) - at));
    return lines;
}

// What a connection has left in `folder` once its processes had `limit` to
// end: empty when nothing.
inline std::string leftBehind(const std::string& folder, std::chrono::milliseconds limit)
{
    if (!waitUnused(folder, limit))
        return "the filter application still runs";
    if (!std::filesystem::is_empty(folder))
        return "connection files are left";
    return {};
}

// The program a process runs; empty when it cannot be read.
inline std::string programOf(int pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// The first child process of `pid` once it runs a program of its own (a child
// just made runs its parent's copy until then, which the parent waits for:
// stopped then, it would hold the parent); nothing after `limit`.
inline std::optional<int> firstChildOf(int pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (const auto children = childrenOf(pid); !children.empty()) {
            const std::string program = programOf(children.front());
            if (!program.empty() && program != programOf(pid))
                return children.front();
        }
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace Norvo::Test
