#pragma once
// Bundles: a folder "<Name>.<ext>/Contents" holding "Info.plist" (an XML
// property list), the code in "Linux-x86-64/" and the resources in
// "Resources/". Programs, plug-ins and the filter application inside a
// plug-in are all laid out this way.

#include <map>
#include <optional>
#include <string>

namespace Norvo::Platform {

// One value of a bundle's info dictionary.
struct InfoValue {
    bool isString = false;
    std::string text; // the string, when isString
};

class Bundle {
public:
    // The bundle rooted at `root` ("…/X.app"); nothing when it has no
    // "Contents" folder.
    static std::optional<Bundle> at(const std::string& root);
    // The bundle whose code file holds `address` (a symbol of the caller's
    // own module), found through the module's real path.
    static std::optional<Bundle> containing(const void* address);
    // A bundle with this identifier whose code is loaded in this process
    // (the main program or any mapped library).
    static std::optional<Bundle> loadedWithIdentifier(const std::string& identifier);
    // The bundle root that a code file lies in, or "" when it lies in none.
    static std::string rootOfCodeFile(const std::string& codePath);

    const std::string& root() const { return root_; }
    std::string contentsPath() const { return root_ + "/Contents"; }
    std::string resourcesPath() const { return root_ + "/Contents/Resources"; }
    std::string codeFolder() const { return root_ + "/Contents/" + codeFolderName(); }

    // The info dictionary, or nothing when "Info.plist" is missing or unreadable.
    const std::optional<std::map<std::string, InfoValue>>& info() const { return info_; }
    // The string value of a key, or nothing.
    std::optional<std::string> infoString(const std::string& key) const;
    // "Contents/Linux-x86-64/<CFBundleExecutable>", or "" when the key is missing.
    std::string executablePath() const;

    static const char* codeFolderName() { return "Linux-x86-64"; }

private:
    std::string root_;
    std::optional<std::map<std::string, InfoValue>> info_;
};

} // namespace Norvo::Platform
