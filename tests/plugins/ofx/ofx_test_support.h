#pragma once
// What the OpenFX tests share: a host with the fake bundle loaded and an
// instance made, and the parameter names of the fake classic application.

#include "tests/plugins/ofx/host/ofx_host.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Norvo::OfxTest {

// The fake application's parameters as the plug-in names them.
inline constexpr const char* kPreset = "P_1";
inline constexpr const char* kTone = "P_2";
inline constexpr const char* kGain = "P_3";
inline constexpr const char* kInvert = "P_4";
inline constexpr const char* kAngle = "P_5";
inline constexpr const char* kPaper = "P_7";
inline constexpr const char* kReset = "P_8";
inline constexpr const char* kSecret = "P_9";
inline constexpr const char* kLocked = "P_10";

// Load, describe, describe in the filter context and create an instance.
inline void startEffect(TestHost& host, const std::string& bundle = OFX_FAKE_BUNDLE)
{
    std::string why;
    ASSERT_TRUE(host.loadBinary(bundle, &why)) << why;
    ASSERT_EQ(host.load(), 0);
    ASSERT_EQ(host.describe(), 0);
    ASSERT_EQ(host.describeInContext(), 0);
    ASSERT_EQ(host.createInstance(), 0);
}

struct ChildProcessInfo {
    int pid;
    char state; // 'Z' for a zombie
};

// The processes whose parent is this process, zombies included.
inline std::vector<ChildProcessInfo> childProcesses()
{
    std::vector<ChildProcessInfo> children;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return children;
    while (const dirent* entry = ::readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(text.substr(close + 1));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid())
            children.push_back({pid, state});
    }
    ::closedir(proc);
    return children;
}

} // namespace Norvo::OfxTest
