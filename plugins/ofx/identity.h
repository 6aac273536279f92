#pragma once
// What makes this build the classic OpenFX effect: its names, its bundle and
// the filter application it starts.

#include <string>

namespace Norvo::OFX {

inline constexpr const char* kEffectName = "NORVO Linecast Classic";
inline constexpr const char* kLabelDroppedPrefix = "NORVO "; // dropped from the label and identifier
inline constexpr const char* kBundleIdentifier = "com.norvo.linecastclassic.bundle";
inline constexpr const char* kChildApplication = "LinecastClassicMain"; // Contents/Resources/<it>.app
inline constexpr const char* kIdentifierPrefix = "com.norvo.";
inline constexpr const char* kGrouping = "NORVO";
inline constexpr unsigned kVersionMajor = 1;
inline constexpr unsigned kVersionMinor = 601;
inline constexpr const char* kAboutButton = "about";
inline constexpr const char* kAboutIcon = "norvo-normal.svg";

// The effect name without its dropped prefix ("Linecast Classic").
std::string effectLabel();
// "com.norvo." and the label without spaces, lower-cased ("com.norvo.linecastclassic").
std::string pluginIdentifier();

} // namespace Norvo::OFX
