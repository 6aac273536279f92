/*
 * Checks the platform system-info helpers in two ways: the text parsers against fixed cpuinfo and
 * os-release samples, and the live queries against the machine running the test. Neither kind of
 * check depends on the other.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace Norvo::Platform;

TEST(SystemInfo, CpuInfoFields)
{
    const std::string cpuinfo =
        "processor\t: 0\n"
        "vendor_id\t: GenuineIntel\n"
        "model name\t: Example CPU @ 2.10GHz\n"
        "flags\t\t: fpu vme sse2 avx2\n"
        "\n"
        "processor\t: 1\n"
        "model name\t: Other\n";
    // Only the first processor block is read, so the second block's "Other" model name never wins.
    EXPECT_EQ(cpuInfoField(cpuinfo, "model name"), "Example CPU @ 2.10GHz");
    EXPECT_EQ(cpuInfoField(cpuinfo, "flags"), "fpu vme sse2 avx2");
    EXPECT_EQ(cpuInfoField(cpuinfo, "model"), ""); // not a prefix match
    EXPECT_EQ(cpuInfoField("", "flags"), "");
}

TEST(SystemInfo, OsReleasePrettyName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
        {"PRETTY_NAME=Bare\n", "Bare"},
        {"NAME=Other\n", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(osReleasePrettyName(text), name) << text;
    // The live query reads this machine's own release file, so only a non-empty name can be
    // expected.
    EXPECT_FALSE(osPrettyName().empty());
}

TEST(SystemInfo, ExecutablePathIsThisProgram)
{
    const std::string exe = executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.front(), '/');
    // The path must be absolute, name this test binary and be executable.
    EXPECT_NE(exe.find("system_info_test"), std::string::npos);
    EXPECT_EQ(::access(exe.c_str(), X_OK), 0);
}

TEST(SystemInfo, MachineFactsDescribeThisMachine)
{
    const MachineFacts f = machineFacts();
    EXPECT_EQ(f.kernelName, "Linux");
    EXPECT_FALSE(f.kernelRelease.empty());
    EXPECT_FALSE(f.machine.empty());
    EXPECT_GT(f.processors, 0);
    // 64ull << 20 is 64 MiB, a floor that any machine able to run the test exceeds.
    EXPECT_GE(f.memoryBytes, 64ull << 20);
}

} // namespace
