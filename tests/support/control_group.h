#pragma once
// A control group of a test's own, as a container's runtime makes one for
// its processes: in the first version's hierarchy of a controller or in the
// second version's (unified) one, wherever the machine mounts them. Only
// root may make one. A test program that ends at once (quick_exit, as
// withinLimit ends it) leaves none behind: the processes in them are
// thawed and killed, and the groups removed; nor does one that is killed,
// whose guard does the same once it has ended
// (tests/support/ends_with_the_program.cpp).

#include "tests/support/program_mark.h"
#include "tests/support/undone_at_quick_exit.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Norvo::Test {

class ControlGroup {
public:
    enum class Version { First, Second };

    // A new, empty group. In the first version it is made in the hierarchy
    // mounted with `controller` (its files are named after it); in the
    // second the controller, where it is not built in, is first enabled for
    // the root's children. made() is false when there is no such hierarchy
    // or this process may not make the group.
    ControlGroup(Version version, const std::string& controller)
    {
        const std::optional<std::string> root = mountOf(version, controller);
        if (!root)
            return;
        root_ = *root;
        if (version == Version::Second && controller != "freezer") {
            if (readText(root_ + "/cgroup.controllers").find(controller) == std::string::npos ||
                !writeText(root_ + "/cgroup.subtree_control", "+" + controller))
                return;
        }
        static std::atomic<int> made{0};
        const std::string path =
            root_ + "/linecast-test-" + programMark() + "-" + std::to_string(made++);
        if (::mkdir(path.c_str(), 0755) == 0) {
            path_ = path;
            home_ = root_ + groupOfThisProcess(version, controller);
            Live::add(path_);
        }
    }
    // Removed, every process still in it moved back to the group of this
    // process first (in the unified hierarchy, the test program's own, so
    // that they still end with it).
    ~ControlGroup()
    {
        if (path_.empty())
            return;
        Live::remove(path_);
        std::istringstream pids(readText(path_ + "/cgroup.procs"));
        for (std::string pid; pids >> pid;)
            if (!writeText(home_ + "/cgroup.procs", pid))
                writeText(root_ + "/cgroup.procs", pid);
        ::rmdir(path_.c_str());
    }
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    bool made() const { return !path_.empty(); }

    // Puts the process `pid` in it, every thread of it and those it makes
    // later.
    bool add(int pid) const { return write("cgroup.procs", std::to_string(pid)); }

    // Writes `text` to the group's file `name`; false when refused.
    bool write(const std::string& name, const std::string& text) const { return writeText(path_ + "/" + name, text); }
    std::string read(const std::string& name) const { return readText(path_ + "/" + name); }

private:
    // Thaws and kills what is in the group at `path` (a frozen process ends
    // only once thawed), moves them back to the root and removes it, without
    // waiting for any of them to end: for a program that ends at once.
    static void removeAtOnce(const std::string& path)
    {
        writeText(path + "/freezer.state", "THAWED");
        writeText(path + "/cgroup.freeze", "0");
        const std::string root = path.substr(0, path.rfind('/'));
        std::istringstream listed(readText(path + "/cgroup.procs"));
        for (int pid; listed >> pid;) {
            ::kill(pid, SIGKILL);
            writeText(root + "/cgroup.procs", std::to_string(pid));
        }
        ::rmdir(path.c_str());
    }
    using Live = UndoneAtQuickExit<removeAtOnce>;

    // Where the hierarchy is mounted at its root, from mountinfo: "id parent
    // major:minor root mount-point options [optional fields] - type source
    // super-options".
    static std::optional<std::string> mountOf(Version version, const std::string& controller)
    {
        std::ifstream mounts("/proc/self/mountinfo");
        for (std::string line; std::getline(mounts, line);) {
            std::istringstream in(line);
            std::vector<std::string> f;
            for (std::string field; in >> field;)
                f.push_back(field);
            std::size_t dash = 6;
            while (dash < f.size() && f[dash] != "-")
                ++dash;
            if (dash + 3 >= f.size() || f[3] != "/")
                continue;
            const std::string options = "," + f[dash + 3] + ",";
            if (version == Version::Second ? f[dash + 1] == "cgroup2"
                                           : f[dash + 1] == "cgroup" && options.find("," + controller + ",") != std::string::npos)
                return f[4];
        }
        return std::nullopt;
    }
    // The group of this process in the hierarchy, from its cgroup file
    // ("hierarchy-id:controllers:group", one line a hierarchy; the unified
    // one has the id 0 and no controllers); the root when not found.
    static std::string groupOfThisProcess(Version version, const std::string& controller)
    {
        std::ifstream lines("/proc/self/cgroup");
        for (std::string line; std::getline(lines, line);) {
            const std::size_t first = line.find(':');
            const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
            if (second == std::string::npos)
                continue;
            const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
            const std::string group = line.substr(second + 1);
            const bool found = version == Version::Second
                                   ? line.compare(0, first, "0") == 0 && controllers == ",,"
                                   : controllers.find("," + controller + ",") != std::string::npos;
            if (found)
                return group == "/" ? std::string() : group;
        }
        return {};
    }
    static bool writeText(const std::string& path, const std::string& text)
    {
        std::ofstream out(path);
        out << text << std::flush;
        return static_cast<bool>(out);
    }
    static std::string readText(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
    std::string home_;
    std::string path_;
};

} // namespace Norvo::Test
