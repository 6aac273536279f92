/*
 * Writes one line of text to syslog under the user facility, at the syslog priority matching the
 * level.
 */
#include "system_log.h"

#include <syslog.h>

namespace Norvo::Platform {

void systemLog(SystemLogLevel level, const std::string& text)
{
    // A value outside the enum has no case in the switch and stays at LOG_INFO.
    int priority = LOG_INFO;
    switch (level) {
    case SystemLogLevel::Debug: priority = LOG_DEBUG; break;
    case SystemLogLevel::Info: priority = LOG_INFO; break;
    case SystemLogLevel::Warning: priority = LOG_WARNING; break;
    case SystemLogLevel::Error: priority = LOG_ERR; break;
    case SystemLogLevel::Critical: priority = LOG_CRIT; break;
    }
    ::syslog(LOG_USER | priority, "%s", text.c_str());
}

} // namespace Norvo::Platform
