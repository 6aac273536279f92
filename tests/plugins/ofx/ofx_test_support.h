#pragma once
// What the OpenFX tests share: a host with the fake bundle loaded and an
// instance made, and the parameter names of the fake classic application.

#include "tests/plugins/ofx/host/ofx_host.h"

#include "tests/support/proc_stat.h"

#include <gtest/gtest.h>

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
    for (const int pid : Test::childrenOf(::getpid())) {
        const char state = Test::procStat(pid).state;
        if (state != '?') // not ended and reaped meanwhile
            children.push_back({pid, state});
    }
    return children;
}

} // namespace Norvo::OfxTest
