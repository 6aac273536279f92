/*
 * Builds, for each location kind, an ordered list of directories from base folders read once from
 * the environment, and answers writable-folder and file lookups from that list.
 * LocationBases::current gathers the home, XDG, bundle and user folders on its first call.
 * locationDirs maps a kind to directories made from those bases and fixed system paths. dirs,
 * writable and file all go through that mapping, so every lookup sees the same bases for the life
 * of the process.
 */
#include "locations.h"

#include "kernel/product.h"
#include "platform/bundle.h"
#include "platform/system_info.h"
#include "platform/user_dirs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace Norvo {
namespace {

// Indexed by the LocationKind value, so the entries must stay in enum order, one per kind.
const char* const kKindNames[Locations::kindCount] = {
    "InstalledData", "UserData",     "CommonData",   "CommonDoc",     "Log",
    "Reserved",      "Binaries",     "Help",         "Config",        "NN",
    "Cache",         "Textures",     "Presets",      "UserPresets",   "NorvoPresets",
    "FramePacks",    "NorvoActions", "UserActions",  "Plugins",       "ColorProfiles",
    "UserDesktop",   "UserDocuments", "UserDownloads",
};

// Fixed system folders. All belong to root and none is world-writable.
const QString kSharedData = QStringLiteral("/usr/share/NORVO");
const QString kSystemLogs = QStringLiteral("/var/log/NORVO");
const QString kSystemConfig = QStringLiteral("/etc/xdg");
const QString kLocalColorProfiles = QStringLiteral("/usr/local/share/color/icc");
const QString kSystemColorProfiles = QStringLiteral("/usr/share/color/icc");

QString q(const std::string& s) { return QString::fromStdString(s); }

// With no known executable path the filesystem root stands for the bundle; otherwise the path
// comes from the bundle root that holds the executable, when there is one.
QString bundlePath()
{
    const std::string exe = Platform::executablePath();
    if (exe.empty())
        return QStringLiteral("/");
    const std::string root = Platform::Bundle::rootOfCodeFile(exe);
    if (!root.empty())
        return q(root);
    // A program outside any bundle: its own folder stands for the bundle.
    return QFileInfo(q(exe)).absolutePath();
}

// Qt's desktop, documents and download folders follow HOME; without a usable
// HOME they are taken below the home found in the password database.
QString userLocation(QStandardPaths::StandardLocation location, const QString& home,
                     const char* fallback)
{
    // A HOME that is unset, empty or relative is not handed to Qt, and a Qt answer that is not
    // absolute also falls back; e.g. home "/home/u" and fallback "Desktop" give "/home/u/Desktop".
    if (qgetenv("HOME").startsWith('/')) {
        const QString path = QStandardPaths::writableLocation(location);
        if (QDir::isAbsolutePath(path))
            return path;
    }
    return joinPath(home, QLatin1String(fallback));
}

} // namespace

// joinPath("", "a") gives "a", joinPath("/x/", "a") gives "/x/a" and joinPath("/x", "a") gives
// "/x/a"; a leading '/' in name is not collapsed.
QString joinPath(const QString& dir, const QString& name)
{
    if (dir.isEmpty())
        return name;
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

// An existing path, even a plain file, is left as it is; the result of mkpath is not checked.
void ensurePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
}

const char* Locations::kindName(int kind)
{
    // The unsigned cast turns a negative kind into a large value, so this one comparison rejects
    // both negatives and values of kindCount or more.
    return static_cast<unsigned>(kind) < unsigned(kindCount) ? kKindNames[kind] : "";
}

const Detail::LocationBases& Detail::LocationBases::current()
{
    // A function-local static filled by the lambda on the first call only (C++ makes that
    // initialization thread-safe), so later changes to HOME or the XDG variables are not seen.
    static const LocationBases bases = [] {
        LocationBases b;
        const std::string home = Platform::homeDirectory();
        b.home = q(home);
        b.dataHome = q(Platform::xdgBaseDirectory(Platform::XdgBase::Data, home));
        b.configHome = q(Platform::xdgBaseDirectory(Platform::XdgBase::Config, home));
        b.stateHome = q(Platform::xdgBaseDirectory(Platform::XdgBase::State, home));
        b.bundle = bundlePath();
        b.desktop = userLocation(QStandardPaths::DesktopLocation, b.home, "Desktop");
        b.documents = userLocation(QStandardPaths::DocumentsLocation, b.home, "Documents");
        b.downloads = userLocation(QStandardPaths::DownloadLocation, b.home, "Downloads");
        return b;
    }();
    return bases;
}

QStringList Detail::locationDirs(int kind, const LocationBases& b)
{
    const QString product = productName();
    // With bundle "/opt/X.app", dataHome "/home/u/.local/share" and product P: R is
    // "/opt/X.app/Contents/Resources", U is "/home/u/.local/share/NORVO/P" and S is
    // "/usr/share/NORVO/P".
    const QString R = joinPath(b.bundle, QStringLiteral("Contents/Resources"));
    const QString U = joinPath(joinPath(b.dataHome, QStringLiteral("NORVO")), product);
    const QString S = joinPath(kSharedData, product);

    switch (kind) {
    case Locations::InstalledData: return {R};
    case Locations::UserData: return {U, S};
    case Locations::CommonData: return {S, R};
    case Locations::CommonDoc: return {kSharedData};
    case Locations::Log:
        return {joinPath(b.stateHome, QStringLiteral("NORVO/Logs")), kSystemLogs, kSharedData};
    case Locations::Reserved: return {};
    case Locations::Binaries: return {R};
    case Locations::Help: return {joinPath(R, QStringLiteral("help"))};
    case Locations::Config: return {b.configHome, kSystemConfig};
    case Locations::NN: return {R};
    case Locations::Cache: return {U + QStringLiteral(".x64")}; // beside U, not inside
    case Locations::Textures: return {R};
    case Locations::Presets:
        // User presets come first, so file() prefers a user's copy over a bundled one of the same
        // name.
        return locationDirs(Locations::UserPresets, b) + locationDirs(Locations::NorvoPresets, b);
    case Locations::UserPresets: return {joinPath(U, QStringLiteral("Presets")), U};
    case Locations::NorvoPresets: return {joinPath(R, QStringLiteral("Presets"))};
    case Locations::FramePacks: return {kSharedData, R};
    case Locations::NorvoActions: return {joinPath(R, QStringLiteral("Presets/Actions"))};
    case Locations::UserActions: return {joinPath(U, QStringLiteral("Actions"))};
    case Locations::Plugins: return {joinPath(R, QStringLiteral("plugins"))};
    case Locations::ColorProfiles: return {kLocalColorProfiles, kSystemColorProfiles};
    case Locations::UserDesktop: return {b.desktop};
    case Locations::UserDocuments: return {b.documents};
    case Locations::UserDownloads: return {b.downloads};
    }
    // Reached for any kind outside the switch; kindName then gives no name, so the message shows
    // only the empty parentheses.
    throw std::runtime_error(std::string("Locations::dirs(") + Locations::kindName(kind) +
                             "): unhandled value");
}

QStringList Locations::dirs(int kind)
{
    return Detail::locationDirs(kind, Detail::LocationBases::current());
}

QString Locations::writable(int kind)
{
    // Only these two kinds are refused by value; Reserved passes here and fails on its empty list
    // below, and an unknown kind throws std::runtime_error from dirs.
    if (kind == InstalledData || kind == Binaries)
        throw std::logic_error(std::string("Locations::writable(") + kindName(kind) +
                               ") called; it's RO");
    const QStringList list = dirs(kind);
    if (list.isEmpty())
        throw std::logic_error(std::string("Locations::writable(") + kindName(kind) +
                               ") called; it has no directory");
    // Only the first directory is created; the later ones in the list are never touched here.
    ensurePath(list.front());
    return list.front();
}

QString Locations::file(int kind, const QString& name)
{
    // Directories are tried in dirs() order, so earlier ones win; a kind with no directories
    // returns a null string.
    for (const QString& dir : dirs(kind)) {
        const QString path = joinPath(dir, name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace Norvo
