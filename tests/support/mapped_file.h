#pragma once
// Whether a file (a loaded module's code) is mapped into this process: after
// dlclose, a module whose code is still mapped was not unloaded.

#include "tests/support/temp_dir.h"

#include <string>

namespace Norvo::Test {

inline bool mappedInThisProcess(const std::string& file)
{
    return readFile("/proc/self/maps").find(file) != std::string::npos;
}

} // namespace Norvo::Test
