#pragma once
// The threads of this process by name: a test that unloads a module looks
// for the threads its code ran, which must be gone with it.

#include "tests/support/temp_dir.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace Norvo::Test {

// Threads of this process that carry `name`.
inline std::size_t threadsNamed(const std::string& name)
{
    std::size_t n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm = readFile((task.path() / "comm").string());
        if (!comm.empty() && comm.back() == '\n')
            comm.pop_back();
        n += comm == name ? 1 : 0;
    }
    return n;
}

} // namespace Norvo::Test
