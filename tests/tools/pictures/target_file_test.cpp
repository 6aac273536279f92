// Where a drawing goes, or why it is refused, as the kernel's own open for
// writing has it on the same files: each case is tried as root and as
// another user, in a process of its own.

#include "tools/pictures/picture_file.h"

#include "tests/support/as_user.h"
#include "tests/support/noise_picture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_by.h"
#include "tests/support/user_namespace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Norvo;
using Norvo::Test::kNobody;
using Norvo::Test::readFile;
using Norvo::Test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kRoot = 0, kThird = 65533;

const Pictures::ArgbFrame kDrawing = Norvo::Test::noiseFrame(45, 31);

// The files of one case, made anew for each writer.
struct Layout {
    explicit Layout(std::string path, std::function<void()> enter = [] {}, std::shared_ptr<void> held = {})
        : path(std::move(path)), enter(std::move(enter)), held(std::move(held))
    {
    }
    static Layout notMade(std::string why)
    {
        Layout layout("");
        layout.missing = std::move(why);
        return layout;
    }

    std::string path;            // the drawing's
    std::function<void()> enter; // done first in the writer's process
    std::shared_ptr<void> held;  // what must live while the case runs
    std::string missing;         // why this machine cannot make it
};

struct Case {
    const char* what;
    // Makes the case's files in the folder `root`.
    std::function<Layout(const std::string& root)> make;
    // The writers to whom the link at the last name is another user's, in a
    // folder that is sticky and writable by all: the drawing refuses it
    // whatever the machine's fs.protected_symlinks says, as the kernel does
    // where that is 1.
    std::set<uid_t> anotherUsersLinkFor = {};
};

void makeFolder(const std::string& path, ::mode_t mode)
{
    fs::create_directories(path);
    if (::chmod(path.c_str(), mode) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + path);
}

void makeLink(const std::string& at, const std::string& to, uid_t owner)
{
    fs::create_symlink(to, at);
    if (::lchown(at.c_str(), owner, owner) != 0)
        throw std::system_error(errno, std::generic_category(), "lchown " + at);
}

// A file of root's that anyone may write.
void makeEarlier(const std::string& path)
{
    Norvo::Test::writeFile(path, "an earlier drawing");
    if (::chmod(path.c_str(), 0666) != 0)
        throw std::system_error(errno, std::generic_category(), "chmod " + path);
}

// `count` links in `root`, each to the next, the last to `end`: the first's path.
std::string chainOfLinks(const std::string& root, int count, const std::string& end)
{
    for (int i = 0; i < count; ++i)
        fs::create_symlink(i + 1 < count ? "link" + std::to_string(i + 1) + ".jpg" : end,
                           root + "/link" + std::to_string(i) + ".jpg");
    return root + "/link0.jpg";
}

// A link of `owner` in the folder `folder` of `root`, sticky and writable
// by all ("sticky") or writable by all ("plain"), to a file of root's that
// anyone may write, when `fileThere`, in a folder writable by all.
Layout throughLink(const std::string& root, const std::string& folder, uid_t owner, bool fileThere)
{
    makeFolder(root + "/" + folder, folder == "sticky" ? 01777 : 0777);
    makeFolder(root + "/files", 0777);
    if (fileThere)
        makeEarlier(root + "/files/drawn.jpg");
    makeLink(root + "/" + folder + "/link.jpg", root + "/files/drawn.jpg", owner);
    return Layout(root + "/" + folder + "/link.jpg");
}

// A process in a mount namespace of its own, with a memory file system on
// the folder `folder` there, until this goes.
class OtherMountNamespace {
public:
    explicit OtherMountNamespace(const std::string& folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const char made = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                              ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "mode=0777") == 0;
            if (::write(ready[1], &made, 1) == 1)
                for (;;)
                    ::pause();
            ::_exit(1);
        }
        ::close(ready[1]);
        char made = 0;
        mounted_ = pid_ > 0 && ::read(ready[0], &made, 1) == 1 && made;
        ::close(ready[0]);
    }
    ~OtherMountNamespace()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherMountNamespace(const OtherMountNamespace&) = delete;
    OtherMountNamespace& operator=(const OtherMountNamespace&) = delete;

    bool mounted() const { return mounted_; }
    // Its root folder, as the kernel finds it through /proc.
    std::string root() const { return "/proc/" + std::to_string(pid_) + "/root"; }

private:
    pid_t pid_ = -1;
    bool mounted_ = false;
};

// An open descriptor, closed when the last holder goes.
std::shared_ptr<void> holding(int fd)
{
    return std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
}

// `layout`, with the attribute `flag` (FS_APPEND_FL, FS_IMMUTABLE_FL) set on
// the file or folder `path` as chattr sets it, until the layout goes; not
// made where the file system has no such attributes.
Layout withAttribute(const std::string& path, int flag, Layout layout)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == ENOTTY || why == EOPNOTSUPP)
            return Layout::notMade(std::string("the file system has no attributes to set (chattr): ") +
                                   std::strerror(why));
        throw std::system_error(why, std::generic_category(), "set the attributes of " + path);
    }
    layout.held = std::shared_ptr<void>(nullptr, [fd, flag, held = layout.held](void*) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~flag;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    });
    return layout;
}

// `path`, named from a current folder `root`/`folder`/gone that is removed
// before the write.
Layout fromARemovedCurrentFolder(const std::string& root, const std::string& folder, const std::string& path)
{
    makeFolder(root + "/" + folder + "/gone", 0777);
    ::chmod((root + "/" + folder).c_str(), 0777);
    const std::string gone = root + "/" + folder + "/gone";
    return Layout(path, [gone] {
        if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0)
            ::_exit(3);
    });
}

// A file `name` in a new folder "log" of `root`, writable by all and
// append-only, and an earlier drawing there when `earlier`; written without
// unnamed files (the picture library's test seam) when `named`.
Layout inAppendOnlyFolder(const std::string& root, const std::string& name, bool earlier, bool named)
{
    makeFolder(root + "/log", 0777);
    if (earlier)
        makeEarlier(root + "/log/" + name);
    Layout layout(root + "/log/" + name, [named] {
        if (named)
            ::setenv("LINECAST_TEST_NO_TMPFILE", "1", 1);
    });
    return withAttribute(root + "/log", FS_APPEND_FL, std::move(layout));
}

const Case kCases[] = {
    {"a link to a folder, another user's, on the way in a sticky folder",
     [](const std::string& root) {
         makeFolder(root + "/sticky", 01777);
         makeFolder(root + "/real", 0777);
         makeLink(root + "/sticky/d", "../real", kNobody);
         return Layout(root + "/sticky/d/out.jpg");
     }},
    {"a name up from a current folder that was removed",
     [](const std::string& root) { return fromARemovedCurrentFolder(root, "up", "../out.jpg"); }},
    {"a link whose text ends in a slash, to a file",
     [](const std::string& root) {
         makeEarlier(root + "/t.jpg");
         fs::create_symlink("t.jpg/", root + "/slash.jpg");
         return Layout(root + "/slash.jpg");
     }},
    {"a link whose text ends in a slash, to nothing",
     [](const std::string& root) {
         fs::create_symlink("none/", root + "/slash.jpg");
         return Layout(root + "/slash.jpg");
     }},
    {"a name in another mount namespace's folder, through /proc/PID/root",
     [](const std::string& root) {
         makeFolder(root + "/dir", 0777);
         auto other = std::make_shared<OtherMountNamespace>(root + "/dir");
         if (!other->mounted())
             return Layout::notMade("no privilege to make a mount namespace");
         return Layout(other->root() + root + "/dir/x.jpg", [] {}, other);
     }},
    {"a link to an open file without a name (/proc/self/fd/N)",
     [](const std::string& root) {
         const std::string file = root + "/held.jpg";
         makeEarlier(file);
         const int fd = ::open(file.c_str(), O_RDWR);
         ::unlink(file.c_str());
         fs::create_symlink("/proc/self/fd/" + std::to_string(fd), root + "/gone.jpg");
         return Layout(root + "/gone.jpg", [] {}, holding(fd));
     }},
    {"a link to standard output, a pipe of the writer's",
     [](const std::string& root) {
         fs::create_symlink("/dev/stdout", root + "/out.jpg");
         return Layout(root + "/out.jpg", [] {
             int ends[2];
             if (::pipe(ends) != 0 || ::dup2(ends[1], 1) != 1)
                 ::_exit(3);
         });
     }},
    {"root's file that anyone may write, in a sticky folder",
     [](const std::string& root) {
         makeFolder(root + "/sticky", 01777);
         makeEarlier(root + "/sticky/root.jpg");
         return Layout(root + "/sticky/root.jpg");
     }},
    {"an absolute name of 4,090 bytes",
     [](const std::string& root) {
         std::string folder = root;
         for (std::size_t left = 4090 - root.size() - std::string("/x.jpg").size(); left > 0;) {
             const std::size_t name = left - 1 <= 255 ? left - 1 : 200;
             folder += "/" + std::string(name, 'n');
             left -= name + 1;
         }
         makeFolder(folder, 0777);
         return Layout(folder + "/x.jpg");
     }},
    {"the folder owner's link in a sticky folder",
     [](const std::string& root) { return throughLink(root, "sticky", kRoot, true); }},
    {"nobody's link in a sticky folder",
     [](const std::string& root) { return throughLink(root, "sticky", kNobody, true); },
     {kRoot}},
    {"nobody's link to a missing file in a sticky folder",
     [](const std::string& root) { return throughLink(root, "sticky", kNobody, false); },
     {kRoot}},
    {"a third user's link in a sticky folder",
     [](const std::string& root) { return throughLink(root, "sticky", kThird, true); },
     {kRoot, kNobody}},
    {"nobody's link where the folder is not sticky",
     [](const std::string& root) { return throughLink(root, "plain", kNobody, true); }},
    {"root's link that leads to nobody's link in a sticky folder",
     [](const std::string& root) {
         makeFolder(root + "/plain", 0777);
         makeFolder(root + "/sticky", 01777);
         makeFolder(root + "/files", 0777);
         makeEarlier(root + "/files/f.jpg");
         makeLink(root + "/plain/to-planted.jpg", "../sticky/on-the-way.jpg", kRoot);
         makeLink(root + "/sticky/on-the-way.jpg", root + "/files/f.jpg", kNobody);
         return Layout(root + "/plain/to-planted.jpg");
     },
     {kRoot}},
    {"an append-only file",
     [](const std::string& root) {
         makeEarlier(root + "/a.jpg");
         return withAttribute(root + "/a.jpg", FS_APPEND_FL, Layout(root + "/a.jpg"));
     }},
    {"an immutable file",
     [](const std::string& root) {
         makeEarlier(root + "/i.jpg");
         return withAttribute(root + "/i.jpg", FS_IMMUTABLE_FL, Layout(root + "/i.jpg"));
     }},
    {"a new name in an append-only folder",
     [](const std::string& root) { return inAppendOnlyFolder(root, "new.jpg", false, false); }},
    {"a new name in an append-only folder, without unnamed files",
     [](const std::string& root) { return inAppendOnlyFolder(root, "new.jpg", false, true); }},
    {"a file in an append-only folder",
     [](const std::string& root) { return inAppendOnlyFolder(root, "old.jpg", true, false); }},
    {"a file in an append-only folder, without unnamed files",
     [](const std::string& root) { return inAppendOnlyFolder(root, "old.jpg", true, true); }},
    {"a bare name in a current folder that was removed",
     [](const std::string& root) { return fromARemovedCurrentFolder(root, "cwd", "out.jpg"); }},
    {"a file whose group is not mapped, in a user namespace",
     [](const std::string& root) {
         if (!Norvo::Test::userNamespacesAllowed({kRoot, kNobody}))
             return Layout::notMade("no privilege to make a user namespace");
         makeFolder(root + "/ns", 0777);
         makeEarlier(root + "/ns/g.jpg");
         if (::chown((root + "/ns/g.jpg").c_str(), kRoot, kThird) != 0)
             throw std::system_error(errno, std::generic_category(), "chown " + root + "/ns/g.jpg");
         return Layout(root + "/ns/g.jpg", [] {
             if (!Norvo::Test::enterUserNamespace())
                 ::_exit(3);
         });
     }},
    {"40 links", [](const std::string& root) { return Layout(chainOfLinks(root, 40, "forty.jpg")); }},
    {"41 links", [](const std::string& root) { return Layout(chainOfLinks(root, 41, "forty-one.jpg")); }},
    {"a loop of links", [](const std::string& root) { return Layout(chainOfLinks(root, 2, "link0.jpg")); }},
};

// Every name below `root`, links not followed, with the file it names.
std::map<std::string, std::pair<dev_t, ino_t>> namesBelow(const std::string& root)
{
    std::map<std::string, std::pair<dev_t, ino_t>> names;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat status{};
        ::lstat(entry.path().c_str(), &status);
        names[entry.path().string()] = {status.st_dev, status.st_ino};
    }
    return names;
}

// What a writer's process found: what the drawing said (whyNotWritable's
// answer and the write's failure); what the kernel's own open for writing
// says on the same files (empty: it opens a regular file); what is wrong
// with where the drawing went, as that open finds it; and every name below
// the case's folder that the drawing made, replaced or removed.
struct Found {
    std::string why, thrown, kernel, wrong, changed;
};

// The kernel's open for writing, as `cp` does it: the file that is there,
// else one made anew (an open that may make a file refuses any name ending
// in a slash before it looks whether one is there). Never waits for a
// pipe's reader.
int openToWrite(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
}

// In the writer's process: the drawing written to `path` (a JPEG, whose
// encoder starts no threads), and the kernel's open for writing there
// before and after it.
Found writeAndCompare(const std::string& root, const std::string& path, const std::string& drawing)
{
    Found found;
    // The file the kernel would write before the drawing, if any.
    const int earlier = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat before{};
    if (earlier >= 0)
        ::fstat(earlier, &before);
    const auto namesBefore = namesBelow(root);
    found.why = Pictures::whyNotWritable(path);
    found.thrown = Norvo::Test::thrownBy([&] { Pictures::writePicture(kDrawing, path); });
    const auto namesAfter = namesBelow(root);

    const int fd = earlier >= 0 ? ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : openToWrite(path);
    struct stat status{};
    if (fd < 0) {
        found.kernel = std::strerror(errno);
    } else if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        found.kernel = "it is not a regular file";
    } else if (readFile("/proc/self/fd/" + std::to_string(fd)) != drawing) {
        found.wrong += "the file the kernel opens is not the drawing; ";
    }
    if (earlier >= 0 && S_ISREG(before.st_mode)) {
        struct stat after{};
        ::fstat(earlier, &after);
        const bool replaced = before.st_nlink > 0 && after.st_nlink == 0;
        if (!replaced && readFile("/proc/self/fd/" + std::to_string(earlier)) != drawing)
            found.wrong += "the file the kernel opened before is neither replaced nor the drawing; ";
    }
    for (const auto& [name, file] : namesAfter) {
        const auto was = namesBefore.find(name);
        if (was != namesBefore.end() && was->second == file)
            continue;
        found.changed += name + " is new; ";
        if (fd < 0 || file != std::make_pair(status.st_dev, status.st_ino))
            found.wrong += name + " is new, and not the file the kernel opens; ";
    }
    for (const auto& [name, file] : namesBefore) {
        if (!namesAfter.count(name)) {
            found.changed += name + " is gone; ";
            found.wrong += name + " is gone; ";
        }
    }
    return found;
}

// The same as the user `uid`, in a process of its own that does
// `layout.enter` first.
Found writtenAs(uid_t uid, const std::string& root, const Layout& layout, const std::string& drawing)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {"no pipe", "", "", "", ""};
    const int status = Norvo::Test::asUser(uid, [&] {
        layout.enter();
        const Found found = writeAndCompare(root, layout.path, drawing);
        std::string said;
        for (const std::string* part : {&found.why, &found.thrown, &found.kernel, &found.wrong, &found.changed})
            said += *part + '\0';
        for (std::size_t done = 0; done < said.size();) {
            const ssize_t n = ::write(pipe[1], said.data() + done, said.size() - done);
            if (n <= 0)
                return 1;
            done += std::size_t(n);
        }
        return 0;
    });
    ::close(pipe[1]);
    std::string said;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, std::size_t(n));
    ::close(pipe[0]);
    std::vector<std::string> parts;
    for (std::size_t start = 0, end; (end = said.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(said.substr(start, end - start));
    if (status != 0 || parts.size() != 5)
        return {"not run as user " + std::to_string(uid), "", "", "", ""};
    return {parts[0], parts[1], parts[2], parts[3], parts[4]};
}

bool kernelProtectsLinks() { return readFile("/proc/sys/fs/protected_symlinks").substr(0, 1) == "1"; }

// `why` is `reason`, or says what `reason` is of ("the folder …: reason").
bool isTheReason(const std::string& why, const std::string& reason)
{
    const std::string of = ": " + reason;
    return why == reason || (why.size() > of.size() && why.compare(why.size() - of.size(), of.size(), of) == 0);
}

} // namespace

// A drawing goes where the kernel's own open for writing goes on the same
// files, writing the file there in place or replacing it and leaving
// nothing else; or it is refused before it is drawn (whyNotWritable says
// so) and by the write alike, with the kernel's reason, and nothing
// changes. Except that a link another user planted at the last name in a
// folder that is sticky and writable by all is refused whatever the
// machine's fs.protected_symlinks (the kernel refuses it where that is 1).
TEST(TargetFile, TheDrawingGoesWhereTheKernelsOpenGoesOrIsRefusedAsItIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "no privilege to act as another user";
    const TempDir elsewhere;
    Pictures::writePicture(kDrawing, elsewhere.file("drawing.jpg"));
    const std::string drawing = readFile(elsewhere.file("drawing.jpg"));
    for (const Case& c : kCases) {
        for (const uid_t writer : {kRoot, kNobody}) {
            SCOPED_TRACE(std::string(c.what) + ", written by " + (writer == kRoot ? "root" : "nobody"));
            const TempDir dir;
            ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
            const std::string root = dir.path().string();
            const Layout layout = c.make(root);
            if (!layout.missing.empty()) {
                std::printf("not tried: %s: %s\n", c.what, layout.missing.c_str());
                continue;
            }
            const Found found = writtenAs(writer, root, layout, drawing);
            std::string reason = found.kernel;
            if (c.anotherUsersLinkFor.count(writer))
                reason = kernelProtectsLinks() ? found.kernel : "Permission denied";
            if (reason.empty()) {
                EXPECT_EQ(found.why, "");
                EXPECT_EQ(found.thrown, "");
                EXPECT_EQ(found.wrong, "");
            } else {
                EXPECT_TRUE(isTheReason(found.why, reason)) << found.why << " is not " << reason;
                EXPECT_EQ(found.thrown, "cannot write " + layout.path + ": " + reason);
                EXPECT_EQ(found.changed, "");
            }
        }
    }
}
