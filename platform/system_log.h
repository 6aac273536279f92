#pragma once
// The system log (syslog on this platform).

#include <string>

namespace Norvo::Platform {

enum class SystemLogLevel { Debug, Info, Warning, Error, Critical };

void systemLog(SystemLogLevel level, const std::string& text);

} // namespace Norvo::Platform
