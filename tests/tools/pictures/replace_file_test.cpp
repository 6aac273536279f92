// How a drawing takes the place of the file at its path: what a write over
// that file in place (where a new file cannot take its place) keeps, shows
// and says, and what the new file beside it shows while it is written.

#include "tools/pictures/picture_file.h"
#include "tools/pictures/replace_file.h"

#include "tests/support/as_user.h"
#include "tests/support/bound_file.h"
#include "tests/support/new_file_kinds.h"
#include "tests/support/noise_picture.h"
#include "tests/support/paused_bytes.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_by.h"
#include "tests/support/user_namespace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Norvo;
using Norvo::Test::kNobody;
using Norvo::Test::readFile;
using Norvo::Test::TempDir;
using Norvo::Test::thrownBy;
namespace fs = std::filesystem;

namespace {

const Pictures::ArgbFrame kEarlier = Norvo::Test::noiseFrame(20, 10);
const Pictures::ArgbFrame kDrawing = Norvo::Test::noiseFrame(45, 31);

// What whyNotWritable says of `path`, and what the write of the drawing to
// `path` throws, each on a line of its own; written as the user `uid`, in a
// process of its own that does `enter` first (false: it cannot), through
// `putInPlace`. With `after`, a third line: what it gives in that process
// once the write is done. (A JPEG: its encoder starts no threads.)
std::string writtenAs(uid_t uid, const std::string& path, const std::function<bool()>& enter = {},
                      const Pictures::PutInPlace& putInPlace = {}, const std::function<std::string()>& after = {})
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const int status = Norvo::Test::asUser(uid, [&] {
        if (enter && !enter())
            return 2;
        std::string said = Pictures::whyNotWritable(path) + "\n";
        said += thrownBy([&] { Pictures::writePicture(kDrawing, path, putInPlace); });
        if (after)
            said += "\n" + after();
        return ::write(pipe[1], said.data(), said.size()) == ssize_t(said.size()) ? 0 : 1;
    });
    ::close(pipe[1]);
    std::string said(4096, '\0');
    const ssize_t n = ::read(pipe[0], said.data(), said.size());
    ::close(pipe[0]);
    if (status != 0)
        return "not run as user " + std::to_string(uid);
    said.resize(std::size_t(std::max<ssize_t>(n, 0)));
    return said;
}

struct stat statusOf(const std::string& path)
{
    struct stat status{};
    ::stat(path.c_str(), &status);
    return status;
}

} // namespace

// In a folder where the user may make no file, a file it may write is
// written over in place: whole (a longer earlier file leaves nothing of its
// end), keeping its name, owner and mode, with nothing left beside it. A new
// file there is refused as before.
TEST(ReplaceFileInPlace, WritesOverAFileInAFolderTheUserMayNotChange)
{
    const TempDir dir, elsewhere;
    const std::string folder = dir.file("locked"), path = folder + "/d.jpg", added = folder + "/new.jpg";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string expected = elsewhere.file("expected.jpg");
    Pictures::writePicture(kDrawing, expected);
    for (const Norvo::Test::NewFileKind& kind : Norvo::Test::kNewFileKinds) {
        SCOPED_TRACE(kind.what);
        const Norvo::Test::NewFilesOfKind newFiles(kind);
        Pictures::writePicture(Norvo::Test::noiseFrame(200, 100), path);
        ASSERT_GT(fs::file_size(path), fs::file_size(expected));
        if (::chown(path.c_str(), kNobody, kNobody) != 0)
            GTEST_SKIP() << "no privilege to give a file to another user";
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const struct stat before = statusOf(path);

        EXPECT_EQ(writtenAs(kNobody, path), "\n");
        EXPECT_TRUE(readFile(path) == readFile(expected)) << "not the drawing, whole";
        const struct stat after = statusOf(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(writtenAs(kNobody, added),
                  "the folder " + folder + ": Permission denied\ncannot write " + added + ": Permission denied");
        EXPECT_EQ(Norvo::Test::namesIn(folder), std::set<std::string>{"d.jpg"});
    }
}

// A file written over in place gets room for the drawing on the disk before
// any byte of it changes: on a full disk the write fails with the system's
// reason and the file is as it was, byte for byte; a drawing that fits is
// written whole.
TEST(ReplaceFileInPlace, OnAFullDiskKeepsTheFileByteForByte)
{
    const TempDir dir;
    const Norvo::Test::SmallFolder small(dir, 1);
    if (!small.mounted())
        GTEST_SKIP() << "no privilege to mount a small folder";
    const std::string volume = small.path() + "/d.png", path = dir.file("d.png");
    Pictures::writePicture(kEarlier, volume);
    Norvo::Test::writeFile(path, "");
    const Norvo::Test::BoundFile bound(volume, path);
    ASSERT_TRUE(bound.mounted());
    const std::string before = readFile(volume);
    EXPECT_EQ(thrownBy([&] { Pictures::writePicture(Norvo::Test::noiseFrame(2000, 1000), path); }),
              "cannot write " + path + ": No space left on device");
    EXPECT_TRUE(readFile(volume) == before) << "the file changed";
    EXPECT_EQ(Norvo::Test::namesIn(small.path()), std::set<std::string>{"d.png"});
    EXPECT_EQ(Norvo::Test::namesIn(dir.path().string()), (std::set<std::string>{"d.png", "small"}));

    const std::string expected = dir.file("expected.png");
    Pictures::writePicture(kDrawing, expected);
    EXPECT_EQ(thrownBy([&] { Pictures::writePicture(kDrawing, path); }), "");
    EXPECT_TRUE(readFile(volume) == readFile(expected)) << "not the drawing, whole";
}

// A write over a file in place that fails after it changed bytes (here its
// second page cannot be read) says the file is damaged, as a FileDamaged; the
// same failure while the new file beside it is written leaves the file as it
// was and says nothing of damage. Neither is left in the record of files part
// written.
TEST(ReplaceFileInPlace, AFailureAfterBytesChangedSaysTheFileIsDamaged)
{
    const TempDir dir, volume;
    const std::string source = volume.file("d.png"), path = dir.file("d.png");
    Pictures::writePicture(kEarlier, source);
    Norvo::Test::writeFile(path, "");
    const Norvo::Test::BoundFile bound(source, path);
    if (!bound.mounted())
        GTEST_SKIP() << "no privilege to mount a file";
    const std::string before = readFile(source);
    Norvo::Test::PausedBytes bytes('a', 'b');
    void* const back = const_cast<unsigned char*>(bytes.back().data());
    const std::vector<Pictures::Detail::ByteView> pieces = {bytes.front(), bytes.back()};
    const std::string reason = "cannot write " + path + ": Bad address";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "the new file");
        ASSERT_EQ(::mprotect(back, bytes.back().size(), inPlace ? PROT_READ : PROT_NONE), 0);
        bool damaged = false;
        const std::string thrown = thrownBy([&] {
            try {
                Pictures::Detail::replaceFile(path, pieces, [&](const std::function<void()>& step) {
                    ::mprotect(back, bytes.back().size(), PROT_NONE);
                    step();
                    return true;
                });
            } catch (const Pictures::FileDamaged&) {
                damaged = true;
                throw;
            }
        });
        EXPECT_EQ(damaged, inPlace);
        EXPECT_EQ(Pictures::filesPartWritten(), std::vector<std::string>{});
        if (inPlace) {
            EXPECT_EQ(thrown, reason + "; the file there is damaged: it was written over in part");
            EXPECT_EQ(readFile(source).substr(0, 4), "aaaa");
        } else {
            EXPECT_EQ(thrown, reason);
            EXPECT_TRUE(readFile(source) == before) << "the file changed";
        }
    }
    ::mprotect(back, bytes.back().size(), PROT_READ);
}

// The new file beside the one it replaces is this process's own to read
// while it is written (another user's process could otherwise open it and
// read the drawing as it comes, whatever the mode of the file it replaces),
// and takes that file's mode once it is whole.
TEST(ReplaceFileNewFile, IsTheProcesssOwnUntilWhole)
{
    const TempDir dir;
    const std::string path = dir.file("d.png");
    Pictures::writePicture(kEarlier, path);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const Norvo::Test::NewFilesOfKind named(Norvo::Test::kNewFileKinds[1]);
    Norvo::Test::PausedBytes bytes('a', 'b');
    if (!bytes.pause())
        GTEST_SKIP() << "no privilege to handle page faults";
    std::thread writer([&] { Pictures::Detail::replaceFile(path, {bytes.front(), bytes.back()}, {}); });
    ASSERT_TRUE(bytes.readerWaits());
    std::set<std::string> names = Norvo::Test::namesIn(dir.path().string());
    names.erase("d.png");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(statusOf(dir.file(*names.begin())).st_mode & 07777, 0600u);
    bytes.letGo();
    writer.join();
    EXPECT_EQ(statusOf(path).st_mode & 07777, 0644u);
    EXPECT_EQ(Norvo::Test::namesIn(dir.path().string()), std::set<std::string>{"d.png"});
}

// Where the file system cannot take room in advance, the drawing is written
// past the file's end first, which takes it: a file that cannot grow by that
// much (here by the process's file size limit) fails with the system's
// reason and is as it was, byte for byte; one that can is the drawing whole,
// a shorter one than before too.
TEST(ReplaceFileInPlace, WithoutRoomTakenInAdvanceWritesPastTheFilesEndFirst)
{
    const TempDir dir;
    const Norvo::Test::NoRoomTakenInAdvance ramfs(dir);
    if (!ramfs.mounted())
        GTEST_SKIP() << "no privilege to mount a file system";
    // JPEG files: their encoder starts no threads, which a child process made
    // by fork() would lack.
    const std::string volume = ramfs.path() + "/d.jpg", path = dir.file("d.jpg"), expected = dir.file("expected.jpg");
    Pictures::writePicture(Norvo::Test::noiseFrame(200, 100), volume);
    Pictures::writePicture(kDrawing, expected);
    ASSERT_GT(fs::file_size(volume), fs::file_size(expected));
    Norvo::Test::writeFile(path, "");
    const Norvo::Test::BoundFile bound(volume, path);
    ASSERT_TRUE(bound.mounted());
    const std::string before = readFile(volume);

    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{before.size() + 100, before.size() + 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool failed = thrownBy([&] { Pictures::writePicture(kDrawing, path); }) ==
                            "cannot write " + path + ": File too large";
        ::_exit(failed ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail as the system's does";
    EXPECT_TRUE(readFile(volume) == before) << "the file changed";

    EXPECT_EQ(thrownBy([&] { Pictures::writePicture(kDrawing, path); }), "");
    EXPECT_TRUE(readFile(volume) == readFile(expected)) << "not the drawing, whole";
    EXPECT_EQ(Norvo::Test::namesIn(ramfs.path()), std::set<std::string>{"d.jpg"});
}

// Where the new file could not be given the owner of the file it replaces
// (another user's file, written by a user other than root; a file whose
// group is not mapped in the user namespace it is written in, where the
// change of owner fails with "Invalid argument"), the file is written over in
// place, as `cp` writes it: whole, keeping its owner, group and mode, with
// nothing left beside it.
TEST(ReplaceFileInPlace, KeepsTheOwnerThatCannotBeGivenToANewFile)
{
    constexpr uid_t kThird = 65533;
    const struct {
        const char* what;
        uid_t writer, owner, group;
        ::mode_t mode;
        bool inUserNamespace;
    } cases[] = {
        {"root's file, written by nobody", kNobody, 0, 0, 0666, false},
        {"a file whose group is not mapped, in a user namespace", 0, 0, kThird, 0644, true},
    };
    const TempDir dir, elsewhere;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("open"), path = folder + "/d.jpg", expected = elsewhere.file("expected.jpg");
    fs::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    Pictures::writePicture(kDrawing, expected);
    for (const auto& c : cases) {
        for (const Norvo::Test::NewFileKind& kind : Norvo::Test::kNewFileKinds) {
            SCOPED_TRACE(std::string(c.what) + ", " + kind.what);
            if (c.inUserNamespace && !Norvo::Test::userNamespacesAllowed({c.writer}))
                GTEST_SKIP() << "no privilege to make a user namespace";
            const Norvo::Test::NewFilesOfKind newFiles(kind);
            Pictures::writePicture(kEarlier, path);
            if (::chown(path.c_str(), c.owner, c.group) != 0)
                GTEST_SKIP() << "no privilege to give a file to another user";
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
            const struct stat before = statusOf(path);

            const std::function<bool()> enter = Norvo::Test::enterUserNamespace;
            EXPECT_EQ(writtenAs(c.writer, path, c.inUserNamespace ? enter : nullptr), "\n");
            EXPECT_TRUE(readFile(path) == readFile(expected)) << "not the drawing, whole";
            const struct stat after = statusOf(path);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, c.owner);
            EXPECT_EQ(after.st_gid, c.group);
            EXPECT_EQ(after.st_mode & 07777, c.mode);
            EXPECT_EQ(Norvo::Test::namesIn(folder), std::set<std::string>{"d.jpg"});
        }
    }
}

// Whether the file may be written is asked again as the drawing is put in
// place: a file that became unwritable meanwhile (made read-only, or another
// user's put there) is refused as the kernel's own open then refuses it,
// and kept as it is, with nothing left beside it; one still writable, or
// come writable, is written. As nobody, in a folder writable by all.
TEST(ReplaceFilePutInPlace, AsksForPermissionAgainAsTheFileIsPutInPlace)
{
    const std::string kEarlierText = "nobody's earlier drawing", kOtherText = "root's drawing";
    const struct {
        const char* what;
        ::mode_t othersMode; // of root's file "other.jpg", put in place of nobody's
        std::function<void(const std::string& folder)> change;
        std::string kept; // what the file holds when the drawing is refused
    } cases[] = {
        {"its own file made read-only (0444)", 0644,
         [](const std::string& folder) { ::chmod((folder + "/d.jpg").c_str(), 0444); }, kEarlierText},
        {"its own file made writable by all", 0644,
         [](const std::string& folder) { ::chmod((folder + "/d.jpg").c_str(), 0666); }, ""},
        {"another user's file put in its place", 0644,
         [](const std::string& folder) { ::rename((folder + "/other.jpg").c_str(), (folder + "/d.jpg").c_str()); },
         kOtherText},
        {"another user's file that anyone may write put in its place", 0666,
         [](const std::string& folder) { ::rename((folder + "/other.jpg").c_str(), (folder + "/d.jpg").c_str()); },
         ""},
    };
    const TempDir dir, elsewhere;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir.file("open"), path = folder + "/d.jpg", expected = elsewhere.file("expected.jpg");
    Pictures::writePicture(kDrawing, expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        Norvo::Test::writeFile(path, kEarlierText);
        Norvo::Test::writeFile(folder + "/other.jpg", kOtherText);
        ASSERT_EQ(::chmod((folder + "/other.jpg").c_str(), c.othersMode), 0);
        if (::chown(path.c_str(), kNobody, kNobody) != 0)
            GTEST_SKIP() << "no privilege to give a file to another user";
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

        // In the writer's process: what the kernel's own open for writing
        // says of the file as it is put in place (empty: it opens it).
        std::string kernel;
        const std::string said = writtenAs(
            kNobody, path, {},
            [&](const std::function<void()>& step) {
                c.change(folder);
                const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                kernel = fd < 0 ? std::strerror(errno) : "";
                if (fd >= 0)
                    ::close(fd);
                step();
                return true;
            },
            [&] { return kernel; });
        kernel = said.substr(said.rfind('\n') + 1);
        if (kernel.empty()) {
            EXPECT_EQ(said, "\n\n");
            EXPECT_TRUE(readFile(path) == readFile(expected)) << "not the drawing, whole";
        } else {
            EXPECT_EQ(said, "\ncannot write " + path + ": " + kernel + "\n" + kernel);
            EXPECT_EQ(readFile(path), c.kept);
        }
        std::set<std::string> names = Norvo::Test::namesIn(folder);
        names.erase("other.jpg");
        EXPECT_EQ(names, std::set<std::string>{"d.jpg"});
    }
}
