/*
 * Checks the table that maps each location kind to its ordered list of directories, and the
 * Locations calls built on it. The table cases build LocationBases by hand from a chosen HOME and
 * the platform helpers, then compare locationDirs for every kind. The remaining cases call
 * Locations directly, which reads the environment that TemporaryHome sets once before any case
 * runs. Kinds are plain integers from 0 up to kindCount; a value outside that range throws
 * runtime_error, and asking writable for a read-only kind throws logic_error. Directories created
 * by one case stay in the shared temporary home for the cases after it.
 */
#include "kernel/locations.h"
#include "platform/user_dirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using Norvo::Locations;
using Norvo::Detail::LocationBases;

// Every case runs with HOME and the XDG folders inside a temporary folder,
// set before the first use of Locations.
QTemporaryDir* g_home = nullptr;

// Runs once before every case: HOME points into the temporary folder. The data and state variables
// are unset, so their defaults under HOME (.local/share, .local/state) apply. XDG_CONFIG_HOME is
// set to "conf", which is why writable(Config) returns that folder.
class TemporaryHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Kept on the heap so the folder lives for the whole run; deleting it in TearDown removes
        // the folder and all it holds.
        g_home = new QTemporaryDir;
        ASSERT_TRUE(g_home->isValid());
        ::setenv("HOME", qPrintable(g_home->path()), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("XDG_STATE_HOME");
        ::setenv("XDG_CONFIG_HOME", qPrintable(g_home->filePath("conf")), 1);
    }
    void TearDown() override { delete g_home; }
};
// Registered during static initialisation so the environment exists before the first case. Google
// Test takes ownership of the object; the pointer is only kept for that side effect.
[[maybe_unused]] const auto* const g_env = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

// Builds bases as Locations would, but from a given HOME value instead of the real environment.
// "/home/from-passwd" stands in as the password-database answer, and the XDG variables are passed
// as null so every base comes from the home default. Example: "/home/u/" gives configHome
// "/home/u/.config".
LocationBases basesFor(const char* home)
{
    using namespace Norvo::Platform;
    const std::string h = homeDirectoryFrom(home, "/home/from-passwd");
    LocationBases b;
    b.home = QString::fromStdString(h);
    b.dataHome = QString::fromStdString(xdgBaseDirectoryFrom(XdgBase::Data, nullptr, h));
    b.configHome = QString::fromStdString(xdgBaseDirectoryFrom(XdgBase::Config, nullptr, h));
    b.stateHome = QString::fromStdString(xdgBaseDirectoryFrom(XdgBase::State, nullptr, h));
    b.bundle = "/opt/x/LinecastArtisticMain.app";
    b.desktop = "/home/u/Desktop";
    b.documents = "/home/u/Documents";
    b.downloads = "/home/u/Downloads";
    return b;
}

// U is the per-user data folder and R the bundle's resources folder; each row lists the
// directories in search order. Running it with and without a trailing slash on HOME proves no
// doubled slash reaches any path.
TEST(LocationTable, HomeWithAndWithoutTrailingSlash)
{
    const QString U = "/home/u/.local/share/NORVO/Linecast";
    const QString R = "/opt/x/LinecastArtisticMain.app/Contents/Resources";
    const struct {
        int kind;
        QStringList dirs;
    } table[] = {
        {Locations::InstalledData, {R}},
        {Locations::UserData, {U, "/usr/share/NORVO/Linecast"}},
        {Locations::CommonData, {"/usr/share/NORVO/Linecast", R}},
        {Locations::CommonDoc, {"/usr/share/NORVO"}},
        {Locations::Log, {"/home/u/.local/state/NORVO/Logs", "/var/log/NORVO", "/usr/share/NORVO"}},
        {Locations::Reserved, {}},
        {Locations::Binaries, {R}},
        {Locations::Help, {R + "/help"}},
        {Locations::Config, {"/home/u/.config", "/etc/xdg"}},
        {Locations::NN, {R}},
        {Locations::Cache, {U + ".x64"}},
        {Locations::Textures, {R}},
        {Locations::Presets, {U + "/Presets", U, R + "/Presets"}},
        {Locations::UserPresets, {U + "/Presets", U}},
        {Locations::NorvoPresets, {R + "/Presets"}},
        {Locations::FramePacks, {"/usr/share/NORVO", R}},
        {Locations::NorvoActions, {R + "/Presets/Actions"}},
        {Locations::UserActions, {U + "/Actions"}},
        {Locations::Plugins, {R + "/plugins"}},
        {Locations::ColorProfiles, {"/usr/local/share/color/icc", "/usr/share/color/icc"}},
        {Locations::UserDesktop, {"/home/u/Desktop"}},
        {Locations::UserDocuments, {"/home/u/Documents"}},
        {Locations::UserDownloads, {"/home/u/Downloads"}},
    };
    // Adding a kind without a row here fails to compile, so the table always covers every kind.
    static_assert(std::size(table) == Locations::kindCount);
    for (const char* home : {"/home/u", "/home/u/"}) {
        const LocationBases bases = basesFor(home);
        for (const auto& row : table)
            EXPECT_EQ(Norvo::Detail::locationDirs(row.kind, bases), row.dirs)
                << home << " kind " << Locations::kindName(row.kind);
    }
}

// A null, empty or relative HOME is ignored in favour of the password-database value. When that is
// empty too, the result is "/nonexistent".
TEST(LocationTable, UnusableHomeFallsBackToPasswordDatabase)
{
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        const LocationBases bases = basesFor(home);
        EXPECT_EQ(Norvo::Detail::locationDirs(Locations::UserData, bases).front(),
                  "/home/from-passwd/.local/share/NORVO/Linecast");
    }
    EXPECT_EQ(Norvo::Platform::homeDirectoryFrom("", ""), "/nonexistent");
}

// An XDG variable is used only when it is an absolute path. A relative or empty value falls back
// to the default under home, and a trailing slash on home is dropped.
TEST(LocationTable, XdgVariablesWinWhenAbsolute)
{
    using namespace Norvo::Platform;
    EXPECT_EQ(xdgBaseDirectoryFrom(XdgBase::State, "/var/st", "/home/u"), "/var/st");
    EXPECT_EQ(xdgBaseDirectoryFrom(XdgBase::State, "rel", "/home/u"), "/home/u/.local/state");
    EXPECT_EQ(xdgBaseDirectoryFrom(XdgBase::Config, "", "/home/u/"), "/home/u/.config");
}

TEST(Locations, UnknownKindsThrow)
{
    // 23 equals kindCount, the first value past the last valid kind; -1 and 1000 probe both sides.
    // file and writable must reject the same values that dirs does.
    for (int kind : {23, -1, 1000}) {
        try {
            Locations::dirs(kind);
            ADD_FAILURE() << "no exception for " << kind;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Locations::dirs(): unhandled value");
        }
        EXPECT_THROW(Locations::file(kind, "x"), std::runtime_error);
        EXPECT_THROW(Locations::writable(kind), std::runtime_error);
    }
}

// Kinds that are only ever read are refused by writable with a logic_error whose message names the
// kind. Reserved, whose directory list is empty, is refused the same way.
TEST(Locations, ReadOnlyKindsRefuseWritable)
{
    const std::pair<int, const char*> cases[] = {
        {Locations::InstalledData, "Locations::writable(InstalledData) called; it's RO"},
        {Locations::Binaries, "Locations::writable(Binaries) called; it's RO"},
    };
    for (const auto& [kind, text] : cases) {
        try {
            Locations::writable(kind);
            ADD_FAILURE() << "no exception for " << kind;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
    EXPECT_THROW(Locations::writable(Locations::Reserved), std::logic_error);
}

// writable returns the first directory of the kind and creates it on disk.
TEST(Locations, WritableCreatesTheFirstDirectory)
{
    const QString expected = g_home->filePath(".local/share/NORVO/Linecast");
    // Holds only while no earlier case has made this folder. FileFindsTheFirstExistingPlace
    // creates it, so that case has to run after this one.
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(Locations::writable(Locations::UserData), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(Locations::writable(Locations::Config), g_home->filePath("conf"));
    EXPECT_EQ(Locations::writable(Locations::Log), g_home->filePath(".local/state/NORVO/Logs"));
}

// file searches the kind's directories in table order and returns the first path that exists, or a
// null QString when none does. For Presets the order is U/Presets, then U, then R/Presets.
TEST(Locations, FileFindsTheFirstExistingPlace)
{
    // Creating U/Presets also creates U, the second entry of UserPresets.
    const QString user = Locations::writable(Locations::UserPresets); // U/Presets
    const QString U = Locations::dirs(Locations::UserPresets).at(1);
    EXPECT_TRUE(Locations::file(Locations::UserPresets, "p.xml").isNull());
    EXPECT_TRUE(Locations::file(Locations::NorvoPresets, "p.xml").isNull());

    QFile inU(U + "/p.xml");
    ASSERT_TRUE(inU.open(QIODevice::WriteOnly));
    inU.close();
    // Only U holds the file, so the search succeeds on its second directory.
    EXPECT_EQ(Locations::file(Locations::Presets, "p.xml"), U + "/p.xml");
    QFile inPresets(user + "/p.xml");
    ASSERT_TRUE(inPresets.open(QIODevice::WriteOnly));
    inPresets.close();
    // Once U/Presets holds it as well, the earlier directory wins.
    EXPECT_EQ(Locations::file(Locations::Presets, "p.xml"), user + "/p.xml");
    // A directory counts too.
    ASSERT_TRUE(QDir(U).mkdir("sub"));
    EXPECT_EQ(Locations::file(Locations::UserData, "sub"), U + "/sub");
}

// Nobody else may plant files (rules, symbolic links) where the program
// looks: no directory of any kind lies in a world-writable folder.
TEST(Locations, NoKindInAWorldWritableFolder)
{
    for (int kind = 0; kind < Locations::kindCount; ++kind) {
        ASSERT_STRNE(Locations::kindName(kind), "");
        for (QString dir : Locations::dirs(kind)) {
            EXPECT_TRUE(QDir::isAbsolutePath(dir)) << qPrintable(dir);
            while (!QFileInfo::exists(dir))
                dir = QFileInfo(dir).absolutePath();
            struct stat st{};
            ASSERT_EQ(::stat(qPrintable(dir), &st), 0);
            EXPECT_EQ(st.st_mode & S_IWOTH, 0u)
                << Locations::kindName(kind) << ": " << qPrintable(dir);
        }
    }
}

} // namespace
