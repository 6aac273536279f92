#include "system_description.h"

#include <fmt/format.h>

#include <cstdlib>

namespace Norvo {

std::string systemDescription(const Platform::MachineFacts& facts)
{
    // The release starts with "major.minor.patch"; anything after the
    // numbers (a distribution suffix) is left out.
    long version[3] = {0, 0, 0};
    const char* p = facts.kernelRelease.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p || v < 0)
            break;
        version[i] = v;
        if (*end != '.')
            break;
        p = end + 1;
    }
    return fmt::format("{} {}.{}.{} ({})  Processors:{} RAM:{}Mb",
                       facts.kernelName.empty() ? "Linux" : facts.kernelName, version[0], version[1],
                       version[2], facts.machine, facts.processors, facts.memoryBytes >> 20);
}

} // namespace Norvo
