#pragma once
// What this build of the After Effects plug-in is: its names, the filter
// application it carries and the version it reports to the host.

#include "plugins/ae/sdk/ae_effect.h"

namespace Norvo::AEPlugin {

constexpr char kAppName[] = "LinecastArtistic"; // in log lines
constexpr char kBundleIdentifier[] = "com.norvo.linecastartistic.bundle";
constexpr char kChildApplication[] = "LinecastArtisticMain"; // Contents/Resources/<it>.app
constexpr char kEffectName[] = "NORVO Linecast Artistic";
constexpr char kAboutFormat[] = "NORVO %s\rv%s";

// Version 6.1, fix level 3, alpha stage, build 96.
constexpr A_u_long kPluginVersion = PF_VERSION(6, 1, 3, PF_Stage_ALPHA, 96);
static_assert(kPluginVersion == 0x309A60);

} // namespace Norvo::AEPlugin
