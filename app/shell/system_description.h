#pragma once
// The one-line description of the machine written at start-up.

#include "platform/system_info.h"

#include <string>

namespace Norvo {

// "<kernel name> <major>.<minor>.<patch> (<machine>)  Processors:<n> RAM:<MiB>Mb";
// version parts the release does not hold are 0.
std::string systemDescription(const Platform::MachineFacts& facts);

} // namespace Norvo
