#pragma once
// The product's identity: names and versions built into the program.

#include <QString>

namespace Norvo {

int productCode();
// The display name; also the application name for Qt and the settings.
QString productName();
QString productVersion();
// The version text of "--version" and of the log banner.
QString productFullVersion();
QString organizationName();

} // namespace Norvo
