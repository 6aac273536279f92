#include "test_environment.h"

#include "tests/support/private_home.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace Norvo::AppTest {

TestHome::TestHome()
{
    Test::useHome(file("home"));
    fs::create_directories(file("run"));
    fs::permissions(file("run"), fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", file("run").c_str(), 1);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "NORVO_LOG_RULES", "NORVO_RPC_LOG", "LANGUAGE",
                             "LC_ALL", "LC_MESSAGES", "FIXTURE_MARK_DIR"})
        ::unsetenv(name);
    ::setenv("LANG", "C", 1);
    // Under AddressSanitizer the applications this test starts would report
    // what Qt's platform plug-in leaves allocated at exit; this process keeps
    // the options it started with.
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
        ::setenv("ASAN_OPTIONS", (std::string(asan) + ":detect_leaks=0").c_str(), 1);
}

std::string TestHome::listing() const
{
    const fs::path home = file("home");
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(home))
        entries.push_back(fs::relative(e.path(), home).string());
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const auto& e : entries)
        out += e + "\n";
    return out;
}

bool fileExists(const std::string& path) { return fs::exists(path); }

} // namespace Norvo::AppTest
