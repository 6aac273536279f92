#pragma once
// What the system tells about the running program and the machine: the
// executable's own path, the operating system's name and the processor's
// brand and feature lines. Usable before any Qt object exists.

#include <string>

namespace Norvo::Platform {

// The resolved path of the running executable (/proc/self/exe), or "".
std::string executablePath();

// The system's pretty name ("Debian GNU/Linux 12 (bookworm)") from
// os-release, else the kernel's name and release; never empty.
std::string osPrettyName();

// The processor's brand line and its feature flags, or "" when the system
// reports none.
std::string cpuBrand();
std::string cpuFeatures();

// The kernel's name, release and machine (uname), the processors online and
// the physical memory.
struct MachineFacts {
    std::string kernelName;    // "Linux"
    std::string kernelRelease; // e.g. "6.1.0-18-amd64"
    std::string machine;       // e.g. "x86_64"
    long processors = 0;
    unsigned long long memoryBytes = 0;
};
MachineFacts machineFacts();

// The value of the first "<key> : value" line of a /proc/cpuinfo text, or "".
std::string cpuInfoField(const std::string& cpuinfo, const std::string& key);
// PRETTY_NAME of an os-release text with its quotes removed, or "".
std::string osReleasePrettyName(const std::string& osRelease);

} // namespace Norvo::Platform
