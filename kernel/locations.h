#pragma once
// Where the filter application keeps and finds its files. For each kind:
// an ordered list of directories, the directory to write into (created on
// demand) and the place of a named file.
//
// Per-user data, configuration and logs live under the XDG base directories,
// system-wide data under /usr/share, the application's own resources inside
// its bundle ("X.app/Contents/Resources"). No kind names a world-writable
// folder.

#include <QString>
#include <QStringList>

namespace Norvo {

class Locations {
public:
    enum LocationKind : int {
        InstalledData = 0,
        UserData = 1,
        CommonData = 2,
        CommonDoc = 3,
        Log = 4,
        Reserved = 5, // unused: no directories
        Binaries = 6,
        Help = 7,
        Config = 8,
        NN = 9,
        Cache = 10,
        Textures = 11,
        Presets = 12,
        UserPresets = 13,
        NorvoPresets = 14,
        FramePacks = 15,
        NorvoActions = 16,
        UserActions = 17,
        Plugins = 18,
        ColorProfiles = 19,
        UserDesktop = 20,
        UserDocuments = 21,
        UserDownloads = 22,
    };
    static constexpr int kindCount = 23;

    // The kind's name ("InstalledData", ...), or "" for an unknown kind.
    static const char* kindName(int kind);

    // The directories of a kind, in order; nothing is created or tested.
    // Throws std::runtime_error for a kind outside 0 .. 22.
    static QStringList dirs(int kind);
    // The first directory of the kind, created with its parents if missing
    // (a failure shows only when the caller writes). Throws std::logic_error
    // for the read-only kinds InstalledData and Binaries and for a kind
    // without directories.
    static QString writable(int kind);
    // joinPath(d, name) for the first directory d where it exists (a file or
    // a directory), else a null string.
    static QString file(int kind, const QString& name);
};

// name when dir is empty; dir + name when dir ends with "/"; else dir/name.
QString joinPath(const QString& dir, const QString& name);
// Creates the directory with all missing parents when it does not exist.
void ensurePath(const QString& path);

namespace Detail {

// The folders the location table is built from.
struct LocationBases {
    QString home;       // never relative
    QString dataHome;   // XDG_DATA_HOME or its default
    QString configHome; // XDG_CONFIG_HOME or its default
    QString stateHome;  // XDG_STATE_HOME or its default
    QString bundle;     // the application's bundle (or its executable's folder)
    QString desktop, documents, downloads;

    // From this process's environment, computed once.
    static const LocationBases& current();
};

QStringList locationDirs(int kind, const LocationBases& bases);

} // namespace Detail
} // namespace Norvo
