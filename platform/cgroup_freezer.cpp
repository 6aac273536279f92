#include "cgroup_freezer.h"
#include "proc_stat.h"

#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Norvo::Platform::Detail {
namespace {

// A hierarchy of control groups as this process sees it mounted: the group
// at its root, and where that root is.
struct Mount {
    std::string root;
    std::string at;
};

// Where the first version's freezer hierarchy and the second version's
// unified one are mounted, from this process's mountinfo.
void findMounts(std::optional<Mount>& freezer, std::optional<Mount>& unified)
{
    const auto mounts = readMountInfo("/proc/self/mountinfo");
    if (!mounts)
        return;
    for (const MountLine& line : *mounts) {
        const std::string options = "," + line.superOptions + ",";
        if (line.type == "cgroup2" && !unified)
            unified = Mount{line.root, line.at};
        else if (line.type == "cgroup" && !freezer && options.find(",freezer,") != std::string::npos)
            freezer = Mount{line.root, line.at};
    }
}

// The file `name` of the group `group` in the hierarchy mounted as `mount`;
// nothing when the group lies outside what the mount shows.
std::optional<std::string> groupFile(const Mount& mount, const std::string& group, const char* name)
{
    std::string below = group;
    if (mount.root != "/") {
        if (group.compare(0, mount.root.size(), mount.root) != 0 ||
            (group.size() > mount.root.size() && group[mount.root.size()] != '/'))
            return std::nullopt;
        below = group.substr(mount.root.size());
    }
    return mount.at + below + "/" + name;
}

bool fileSays(const std::optional<std::string>& path, const std::vector<const char*>& lines)
{
    std::string text;
    if (!path || !readProcFile(*path, text))
        return false;
    text.insert(0, "\n");
    for (const char* line : lines)
        if (text.find(std::string("\n") + line + "\n") != std::string::npos)
            return true;
    return false;
}

} // namespace

bool cgroupFrozen(int64_t pid)
{
    std::string text;
    if (!readProcFile("/proc/" + std::to_string(pid) + "/cgroup", text))
        return false;
    // hierarchy-id:controllers:group, one line a hierarchy; the unified one
    // has the id 0 and no controllers.
    std::optional<std::string> freezerGroup, unifiedGroup;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers == ",,")
            unifiedGroup = group;
        else if (controllers.find(",freezer,") != std::string::npos)
            freezerGroup = group;
    }
    if (!freezerGroup && !unifiedGroup)
        return false;
    std::optional<Mount> freezer, unified;
    findMounts(freezer, unified);
    const auto says = [](const std::optional<Mount>& mount, const std::optional<std::string>& group,
                         const char* file, const std::vector<const char*>& lines) {
        return mount && group && fileSays(groupFile(*mount, *group, file), lines);
    };
    return says(freezer, freezerGroup, "freezer.state", {"FROZEN", "FREEZING"}) ||
           says(unified, unifiedGroup, "cgroup.events", {"frozen 1"});
}

} // namespace Norvo::Platform::Detail
