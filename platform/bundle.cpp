/*
 * Finds bundles on disk and reads their Info.plist. A folder counts as a bundle when it has a
 * Contents folder, and a code file's path maps back to its bundle root through the
 * "/Contents/Linux-x86-64/" marker. containing and loadedWithIdentifier both come down to
 * rootOfCodeFile followed by at. The plist is parsed once, in at, and kept in the Bundle, so
 * infoString and executablePath only look up the stored map.
 */
#include "bundle.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace Norvo::Platform {
namespace {

std::optional<std::map<std::string, InfoValue>> readInfoPlist(const std::string& file)
{
    namespace pt = boost::property_tree;
    pt::ptree doc;
    try {
        // Any XML parse error, or a file that cannot be read, yields no dictionary instead of an
        // exception.
        pt::read_xml(file, doc, pt::xml_parser::trim_whitespace);
    } catch (const pt::ptree_error&) {
        return std::nullopt;
    }
    const auto dict = doc.get_child_optional("plist.dict");
    if (!dict)
        return std::nullopt;
    std::map<std::string, InfoValue> info;
    std::optional<std::string> key;
    // Each key element names the next value element; a value with no pending key is ignored, a
    // repeated key keeps the later value, and non-string values are stored with isString false.
    for (const auto& [tag, node] : *dict) {
        if (tag == "<xmlattr>" || tag == "<xmlcomment>")
            continue;
        if (tag == "key") {
            key = node.data();
            continue;
        }
        if (key) {
            InfoValue v;
            v.isString = tag == "string";
            if (v.isString)
                v.text = node.data();
            info[*key] = v;
            key.reset();
        }
    }
    return info;
}

bool isDirectory(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string realPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

} // namespace

std::optional<Bundle> Bundle::at(const std::string& root)
{
    if (!isDirectory(root + "/Contents"))
        return std::nullopt;
    Bundle b;
    b.root_ = root;
    // Trailing slashes are trimmed but a lone "/" is kept, so "/opt/X.app/" becomes "/opt/X.app".
    while (b.root_.size() > 1 && b.root_.back() == '/')
        b.root_.pop_back();
    // A missing or unparsable plist still returns the bundle, with info() empty.
    b.info_ = readInfoPlist(b.root_ + "/Contents/Info.plist");
    return b;
}

std::string Bundle::rootOfCodeFile(const std::string& codePath)
{
    const std::string marker = std::string("/Contents/") + codeFolderName() + "/";
    const auto pos = codePath.rfind(marker);
    // A match at position 0 would leave an empty root, which callers read as no bundle;
    // "/opt/X.app/Contents/Linux-x86-64/X" gives "/opt/X.app".
    if (pos == std::string::npos || pos == 0)
        return {};
    // The code file must sit directly in the code folder.
    if (codePath.find('/', pos + marker.size()) != std::string::npos)
        return {};
    return codePath.substr(0, pos);
}

std::optional<Bundle> Bundle::containing(const void* address)
{
    Dl_info dl{};
    if (!::dladdr(address, &dl) || !dl.dli_fname)
        return std::nullopt;
    std::string file = realPath(dl.dli_fname);
    if (file.empty())
        file = realPath("/proc/self/exe"); // the main program reports its argv[0]
    const std::string root = rootOfCodeFile(file);
    if (root.empty())
        return std::nullopt;
    return at(root);
}

std::optional<Bundle> Bundle::loadedWithIdentifier(const std::string& identifier)
{
    std::set<std::string> roots;
    // The main program is added from its resolved path; then each mapped file is added, with each
    // line's path taken from its first slash.
    const std::string self = rootOfCodeFile(realPath("/proc/self/exe"));
    if (!self.empty())
        roots.insert(self);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string root = rootOfCodeFile(line.substr(slash));
        if (!root.empty())
            roots.insert(root);
    }
    // The set removes duplicate roots and visits them in sorted order, so when several bundles
    // match, the first root in that order is returned.
    for (const auto& root : roots) {
        auto b = at(root);
        if (b && b->infoString("CFBundleIdentifier") == identifier)
            return b;
    }
    return std::nullopt;
}

std::optional<std::string> Bundle::infoString(const std::string& key) const
{
    if (!info_)
        return std::nullopt;
    const auto it = info_->find(key);
    if (it == info_->end() || !it->second.isString)
        return std::nullopt;
    return it->second.text;
}

std::string Bundle::executablePath() const
{
    const auto exe = infoString("CFBundleExecutable");
    if (!exe || exe->empty())
        return {};
    return codeFolder() + "/" + *exe;
}

} // namespace Norvo::Platform
