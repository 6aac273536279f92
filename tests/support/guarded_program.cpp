// A program guarded as every test program is (it links
// tests/support/ends_with_the_program.cpp) that makes what tests make, for
// the tests of what is left once it has ended:
//
//   guarded_program FOLDER WHAT...
//
// with WHAT among
//   child    a child that ignores the requests to end (SIGTERM, SIGINT,
//            SIGHUP), as a hung peer may
//   orphan   such a process whose parent has ended (it is no child of the
//            program's any more)
//   mounts   in a temporary folder of its own, a memory file system, a file
//            bound on another and a share (FUSE) served by a thread of the
//            program
//   frozen   a child frozen with a group of the first version's freezer,
//            and one frozen with a group of the unified hierarchy
//   tree     a temporary folder of its own holding a folder "a" of 20000
//            files, "0" to "19999", whose removal takes a while
//
// It writes the pids of the processes it started to FOLDER/pids, the paths
// of its mounts to FOLDER/mounts, one a line, and the path of the tree's
// folder to FOLDER/tree, and then its own pid to FOLDER/ready. It then
// reads a word from the pipe FOLDER/go and ends as it says: "pass" returns
// 0 from main, "fail" 1, "quick-exit" ends it with quick_exit(99); the
// pipe's end without a word counts as "pass".

#include "tests/support/bound_file.h"
#include "tests/support/frozen.h"
#include "tests/support/slow_share.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void liveOnIgnoringRequests()
{
    for (const int request : {SIGTERM, SIGINT, SIGHUP})
        std::signal(request, SIG_IGN);
    for (;;)
        ::pause();
}

pid_t startChild()
{
    const pid_t child = ::fork();
    if (child == 0)
        liveOnIgnoringRequests();
    return child;
}

// A process whose parent, a child of this program, has ended.
pid_t startOrphan()
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    const pid_t parent = ::fork();
    if (parent == 0) {
        const pid_t orphan = ::fork();
        if (orphan == 0)
            liveOnIgnoringRequests();
        [[maybe_unused]] const ssize_t n = ::write(pipe[1], &orphan, sizeof orphan);
        ::_exit(0);
    }
    ::close(pipe[1]);
    pid_t orphan = -1;
    if (::read(pipe[0], &orphan, sizeof orphan) != static_cast<ssize_t>(sizeof orphan))
        orphan = -1;
    ::close(pipe[0]);
    ::waitpid(parent, nullptr, 0);
    return orphan;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Norvo::Test;
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    std::vector<pid_t> started;
    std::vector<std::string> mounts;
    std::optional<TempDir> dir;
    std::optional<SmallFolder> small;
    std::optional<BoundFile> bound;
    std::optional<SlowShare> share;
    std::vector<std::unique_ptr<FrozenGroup>> frozen;
    std::optional<TempDir> tree;
    for (int i = 2; i < argc; ++i) {
        const std::string what = argv[i];
        if (what == "child") {
            started.push_back(startChild());
        } else if (what == "orphan") {
            started.push_back(startOrphan());
        } else if (what == "mounts") {
            dir.emplace();
            small.emplace(*dir, 1);
            if (small->mounted())
                mounts.push_back(small->path());
            writeFile(dir->file("file"), "file");
            writeFile(dir->file("bound"), "");
            bound.emplace(dir->file("file"), dir->file("bound"));
            if (bound->mounted())
                mounts.push_back(dir->file("bound"));
            share.emplace(1 << 20, SlowShare::Reads::Cached, 1 << 20);
            if (share->ready())
                mounts.push_back(share->file().substr(0, share->file().rfind('/')));
        } else if (what == "frozen") {
            for (const FrozenGroup::Version version : {FrozenGroup::Version::First, FrozenGroup::Version::Second}) {
                const pid_t child = startChild();
                started.push_back(child);
                frozen.push_back(std::make_unique<FrozenGroup>(child, version));
                frozen.back()->freeze(true);
            }
        } else if (what == "tree") {
            tree.emplace();
            const std::string a = tree->file("a");
            if (::mkdir(a.c_str(), 0700) != 0)
                return 2;
            for (int i = 0; i < 20000; ++i)
                writeFile(a + "/" + std::to_string(i), "");
            writeFile(folder + "/tree", tree->path().string());
        } else {
            return 2;
        }
    }
    std::string pids, paths;
    for (const pid_t pid : started)
        pids += std::to_string(pid) + "\n";
    for (const std::string& path : mounts)
        paths += path + "\n";
    writeFile(folder + "/pids", pids);
    writeFile(folder + "/mounts", paths);
    writeFile(folder + "/ready.new", std::to_string(::getpid()));
    std::filesystem::rename(folder + "/ready.new", folder + "/ready");

    std::string word;
    const int go = ::open((folder + "/go").c_str(), O_RDONLY | O_CLOEXEC);
    char c;
    while (go >= 0 && ::read(go, &c, 1) == 1 && c != '\n')
        word += c;
    if (word == "fail")
        return 1;
    if (word == "quick-exit")
        std::quick_exit(99);
    return 0;
}
