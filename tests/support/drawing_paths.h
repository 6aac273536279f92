#pragma once
// Paths a test host writes its drawing to where a new file beside the
// earlier one is not simply renamed over it, each with what a test checks
// once the host has written there: a name nearly as long as names may be, a
// link to a file not there yet, a single file mounted at the path (as a
// container's volume is), another user's file (written by root).

#include "tools/pictures/picture_file.h"

#include "tests/support/as_user.h"
#include "tests/support/bound_file.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace Norvo::Test {

class DrawingPaths {
public:
    struct Path {
        std::string what;
        std::string path;
        // What is wrong with the drawing written there, in words; empty when
        // nothing is.
        std::function<std::string()> wrong;
    };

    // The paths in new folders of `dir`, each with an earlier drawing where
    // it replaces one: a copy of the picture file `earlier`.
    DrawingPaths(const TempDir& dir, const std::string& earlier)
    {
        namespace fs = std::filesystem;
        const fs::path root = dir.path() / "drawing-paths";
        for (const char* folder : {"long", "link", "link/sub", "mounted", "volume", "owned"})
            fs::create_directories(root / folder);

        const std::string longName = std::string(246, 'n') + ".png";
        add("a name of 250 bytes", (root / "long" / longName).string(), [=] {
            return namesIn((root / "long").string()) == std::set<std::string>{longName} ? "" : "other files are left";
        });

        const std::string link = (root / "link/out.png").string();
        fs::create_symlink("sub/missing.png", link);
        add("a link to a missing file", link, [=] {
            if (!fs::is_symlink(link) || fs::read_symlink(link) != "sub/missing.png")
                return "the link is gone";
            return fs::is_regular_file((root / "link/sub/missing.png")) ? "" : "the link's file was not made";
        });

        const std::string volume = (root / "volume/drawn.png").string();
        const std::string mounted = (root / "mounted/drawn.png").string();
        fs::copy_file(earlier, volume);
        writeFile(mounted, "");
        bound_ = std::make_unique<BoundFile>(volume, mounted);
        if (bound_->mounted()) {
            const std::string before = readFile(volume);
            add("a file mounted at the path", mounted, [=] {
                if (readFile(volume) == before)
                    return "the mounted file was not written";
                return namesIn((root / "mounted").string()) == std::set<std::string>{"drawn.png"}
                           ? ""
                           : "other files are left";
            });
        } else {
            missing_ += "no privilege to mount a file; ";
        }

        const std::string owned = (root / "owned/drawn.png").string();
        fs::copy_file(earlier, owned);
        if (::chown(owned.c_str(), kNobody, kNobody) == 0) {
            add("another user's file", owned, [=] {
                struct stat status{};
                if (::stat(owned.c_str(), &status) != 0 || status.st_uid != kNobody || status.st_gid != kNobody)
                    return "its owner changed";
                return "";
            });
        } else {
            missing_ += "no privilege to give a file to another user; ";
        }
    }

    const std::vector<Path>& paths() const { return paths_; }
    // The paths that could not be made here, and why; empty when all were.
    const std::string& missing() const { return missing_; }

private:
    void add(std::string what, std::string path, std::function<std::string()> wrong)
    {
        // Any of them also holds a picture at its path.
        paths_.push_back({std::move(what), path, [path, wrong] {
                              return Pictures::pictureSize(path).isValid() ? wrong() : std::string("no drawing");
                          }});
    }

    std::vector<Path> paths_;
    std::string missing_;
    std::unique_ptr<BoundFile> bound_;
};

} // namespace Norvo::Test
