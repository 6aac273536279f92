#pragma once
// Cases both test hosts are tried with alike. `host` names the program (its
// own lines begin "<program>: ") and starts it on a picture and a drawing,
// with a stand-in plug-in, connecting in `rpc`.

#include "tools/pictures/picture_file.h"

#include "tests/support/as_user.h"
#include "tests/support/damaged_jpeg.h"
#include "tests/support/drawing_paths.h"
#include "tests/support/full_disk_drawing.h"
#include "tests/support/host_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thrown_by.h"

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
    // Starts it on `picture`, writing the drawing to `drawing`, through the
    // shell after the shell commands `limits` (none: "").
    std::function<HostProcess(const std::string& picture, const std::string& drawing, const std::string& limits)>
        start;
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
        HostProcess run = host.start(damaged, out, "");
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
        HostProcess run = host.start(picture, path.path, "");
        EXPECT_EQ(run.wait(), 0) << run.errors();
        EXPECT_EQ(ownLines(run.errors(), host.program), std::vector<std::string>{}) << run.errors();
        EXPECT_EQ(path.wrong(), "");
    }
    return paths.missing();
}

// A drawing that finds no room fails with the system's reason, and leaves the
// earlier drawing as it was, with nothing of itself: in a folder of its own
// and mounted at the drawing's path, where it is written over in place (room
// for it is taken before a byte changes). (`earlier`: a picture file of less
// than half a megabyte.) Returns what this machine could not try.
inline std::string expectTheEarlierDrawingKeptOnAFullDisk(const TempDir& dir, const TestHost& host,
                                                          const std::string& earlier)
{
    const FullDiskDrawing disk(dir, earlier);
    if (!disk.mounted())
        return "no privilege to mount a small folder";
    for (const std::string& drawing : {disk.drawing(), disk.mountedDrawing()}) {
        if (drawing.empty())
            return "no privilege to mount a file";
        SCOPED_TRACE(drawing);
        HostProcess run = host.start(disk.picture(), drawing, "");
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(ownLines(run.errors(), host.program),
                  std::vector<std::string>{host.program + ": cannot write " + drawing + ": No space left on device"})
            << run.errors();
        EXPECT_TRUE(disk.keptAsItWas());
        EXPECT_EQ(leftBehind(host.rpc, std::chrono::seconds(10)), "");
    }
    return "";
}

// A link another user planted in a folder that is sticky and writable by all
// (as /tmp) is not followed to the file it leads to, nor are links past the
// system's 40: the drawing is refused before the plug-in loads, with the
// system's reason, and the file is as it was. Returns what this machine
// could not try.
inline std::string expectLinksRefusedAsTheSystemRefusesThem(const TempDir& dir, const TestHost& host,
                                                            const std::string& picture)
{
    namespace fs = std::filesystem;
    const std::string target = dir.file("drawn.png");
    fs::copy_file(picture, target, fs::copy_options::overwrite_existing);
    const std::string before = readFile(target);
    const std::string planted = plantedLink(dir.file("sticky"), target);
    if (planted.empty())
        return "no privilege to give a link to another user";
    std::string chain = target;
    for (int i = 0; i < 41; ++i) {
        const std::string link = dir.file("chain" + std::to_string(i) + ".png");
        fs::create_symlink(chain, link);
        chain = link;
    }
    const struct {
        const char* what;
        std::string path;
        std::string reason;
    } cases[] = {
        {"another user's link in a sticky folder", planted, "Permission denied"},
        {"41 links", chain, "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostProcess run = host.start(picture, c.path, "");
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(run.errors(), host.program + ": cannot write the drawing to " + c.path + ": " + c.reason + "\n");
        EXPECT_TRUE(readFile(target) == before) << "the file the links lead to changed";
        EXPECT_EQ(leftBehind(host.rpc, std::chrono::seconds(10)), "");
    }
    return "";
}

// A drawing to the file standard output is (through a link to /dev/stdout
// that names the picture's type), opened anew or to append to, is a whole
// picture there: the host's line that says where the drawing went goes to
// standard error.
inline void expectAWholeDrawingWhereStandardOutputGoes(const TempDir& dir, const TestHost& host,
                                                       const std::string& picture)
{
    namespace fs = std::filesystem;
    const std::string link = dir.file("to-stdout.png"), out = dir.file("stdout.png");
    fs::create_symlink("/dev/stdout", link);
    for (const char* redirection : {">", ">>"}) {
        SCOPED_TRACE(std::string("standard output opened with ") + redirection);
        fs::remove(out);
        HostProcess run = host.start(picture, link, std::string("exec ") + redirection + "\"" + out + "\"");
        EXPECT_EQ(run.wait(), 0) << run.errors();
        EXPECT_NE(run.errors().find(" written to " + link + "\n"), std::string::npos) << run.errors();
        EXPECT_EQ(thrownBy([&] { Pictures::readPicture(out); }), "") << "not a whole picture";
        EXPECT_EQ(leftBehind(host.rpc, std::chrono::seconds(10)), "");
    }
}

} // namespace Norvo::Test
