#pragma once
// Cases both test hosts are tried with alike. `host` names the program (its
// own lines begin "<program>: ") and starts it on a picture and a drawing,
// with a stand-in plug-in, connecting in `rpc`.

#include "tools/pictures/picture_file.h"

#include "tests/support/damaged_jpeg.h"
#include "tests/support/drawing_paths.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Norvo::Test {

struct TestHost {
    std::string program;
    std::string rpc;
    // Starts it on `picture`, writing the drawing to `drawing`.
    std::function<HostProcess(const std::string& picture, const std::string& drawing)> start;
};

// A JPEG with every row is drawn, though it lacks its end marker or libjpeg
// warns about it; one whose rows libjpeg would make up (grey) is refused
// before the plug-in loads, with libjpeg's reason said once, in the host's
// line. (`picture`: a picture to damage as a JPEG.)
inline void expectJpegsJudgedByTheirRows(const TempDir& dir, const TestHost& host, const std::string& picture)
{
    namespace fs = std::filesystem;
    const std::string jpeg = dir.file("whole.jpg");
    Pictures::writePicture(Pictures::readPicture(picture), jpeg);
    for (const DamagedJpeg& c : damagedJpegs(readFile(jpeg))) {
        SCOPED_TRACE(c.what);
        const std::string damaged = dir.file("picture.jpg"), out = dir.file("out.png");
        writeFile(damaged, c.bytes);
        fs::remove(out);
        HostProcess run = host.start(damaged, out);
        if (c.reason.empty()) {
            EXPECT_EQ(run.wait(), 0) << run.errors();
            EXPECT_EQ(ownLines(run.errors(), host.program), std::vector<std::string>{}) << run.errors();
            EXPECT_TRUE(fs::exists(out));
        } else {
            EXPECT_EQ(run.wait(), 1);
            EXPECT_EQ(run.errors(), host.program + ": cannot read the picture " + damaged + ": " + c.reason + "\n");
            EXPECT_FALSE(fs::exists(out));
        }
        EXPECT_EQ(leftBehind(host.rpc, std::chrono::seconds(10)), "");
    }
}

// Where a new file beside the earlier drawing is not simply renamed over it,
// the drawing of `picture` is written all the same: a long name, a link to
// a file not there yet, a file mounted at the path, another user's file.
// Returns the paths this machine could not make (see DrawingPaths).
inline std::string expectDrawingsWhereARenameAloneWouldNot(const TempDir& dir, const TestHost& host,
                                                           const std::string& picture)
{
    const DrawingPaths paths(dir, picture);
    for (const DrawingPaths::Path& path : paths.paths()) {
        SCOPED_TRACE(path.what);
        HostProcess run = host.start(picture, path.path);
        EXPECT_EQ(run.wait(), 0) << run.errors();
        EXPECT_EQ(ownLines(run.errors(), host.program), std::vector<std::string>{}) << run.errors();
        EXPECT_EQ(path.wrong(), "");
    }
    return paths.missing();
}

} // namespace Norvo::Test
