// Connection folders left by masters that are gone, and everything else a
// shared temporary folder may hold, as the next connection start finds them.

#include "plugins/master/connection_folder.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Norvo::Master;
namespace fs = std::filesystem;

namespace {

void makeFiles(const fs::path& folder, std::initializer_list<const char*> names)
{
    fs::create_directory(folder);
    ::chmod(folder.c_str(), 0700);
    for (const char* name : names)
        Norvo::Test::writeFile((folder / name).string(), "x");
}

} // namespace

TEST(ConnectionFolder, StaleFoldersOfThisUserGoAndNothingElse)
{
    Norvo::Test::TempDir dir;
    const fs::path p = dir.path();
    const std::string parent = p.string() + "/";

    struct Entry {
        const char* name;
        bool removed;
    };
    // Left by masters that are gone.
    makeFiles(p / "norvo-aB3dE9", {"norvo", "norvo_m2s", "norvo_s2m"});
    makeFiles(p / "norvo-000000", {"norvo"});
    makeFiles(p / "norvo-pumpLf", {"norvo_s2m"}); // its pump outlived the name file
    makeFiles(p / "norvo-empty0", {});
    // Not connection folders, or not only.
    makeFiles(p / "norvo-extra0", {"norvo", "notes.txt"});
    makeFiles(p / "norvo-1234567", {"norvo"});
    makeFiles(p / "other-abcdef", {"norvo"});
    makeFiles(p / "victim", {"norvo", "norvo_m2s"});
    fs::create_directory_symlink(p / "victim", p / "norvo-link01");
    Norvo::Test::writeFile((p / "norvo-file01").string(), "a file, not a folder");
    fs::create_directory(p / "norvo-fifo01");
    ASSERT_EQ(::mkfifo((p / "norvo-fifo01" / "norvo").c_str(), 0600), 0);
    // A live connection: its lock is held.
    ConnectionFolder live = ConnectionFolder::create(parent);

    EXPECT_EQ(removeStaleFolders(parent), 4);

    const Entry entries[] = {
        {"norvo-aB3dE9", true}, {"norvo-000000", true}, {"norvo-pumpLf", true},
        {"norvo-empty0", true}, {"norvo-1234567", false}, {"other-abcdef", false},
        {"victim", false},      {"norvo-link01", false}, {"norvo-file01", false},
        {"norvo-fifo01", false},
    };
    for (const auto& e : entries)
        EXPECT_EQ(!fs::exists(fs::symlink_status(p / e.name)), e.removed) << e.name;
    EXPECT_TRUE(fs::exists(p / "norvo-1234567" / "norvo"));
    EXPECT_TRUE(fs::exists(p / "victim" / "norvo_m2s")) << "followed a link";
    EXPECT_TRUE(fs::exists(live.baseName())) << "removed a live connection";
    // A folder holding something else keeps it, and so stays.
    EXPECT_TRUE(fs::exists(p / "norvo-extra0" / "notes.txt"));

    live.remove();
    EXPECT_FALSE(fs::exists(live.folder()));
    EXPECT_EQ(removeStaleFolders(parent), 0);
}

// A master killed without any clean-up leaves its folder; its lock goes with
// the process, so the next start removes the folder.
TEST(ConnectionFolder, FolderOfAKilledMasterIsStale)
{
    Norvo::Test::TempDir dir;
    const std::string parent = dir.path().string() + "/";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t master = ::fork();
    if (master == 0) {
        ConnectionFolder held = ConnectionFolder::create(parent);
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(master, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(removeStaleFolders(parent), 0) << "its master still runs";
    ::kill(master, SIGKILL);
    ::waitpid(master, nullptr, 0);
    EXPECT_EQ(removeStaleFolders(parent), 1);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}
