// The test host as a user runs it: a real process that starts the filter
// application from its bundle and draws a picture.

#include "platform/process.h"

#include "tools/pictures/argb_frame.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Norvo;
using namespace std::chrono_literals;

namespace {

int runHost(const std::vector<std::string>& args)
{
    auto host = Platform::ChildProcess::start(LINECAST_HOST, args);
    const auto status = host.wait(120s);
    return status ? *status : -1;
}

} // namespace

TEST(TestHost, DrawsTheSamplePictureInPencil)
{
    Norvo::Test::TempDir dir;
    const std::string out = dir.file("drawing.png");
    ASSERT_EQ(runHost({"--log", dir.file("bridge.log"), "--preset", "NORVO Charcoal [B&W]",
                       LINECAST_SAMPLE_PICTURE, out}), 0);
    const Norvo::Pictures::ArgbFrame source = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const Norvo::Pictures::ArgbFrame drawn = Norvo::Pictures::loadArgbFrame(out);
    ASSERT_EQ(drawn.width, source.width);
    ASSERT_EQ(drawn.height, source.height);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) {
        ASSERT_EQ(drawn.pixels[i], source.pixels[i]) << "alpha of pixel " << i / 4;
        // A black-and-white look: every pixel is a grey.
        ASSERT_EQ(drawn.pixels[i + 1], drawn.pixels[i + 2]) << "pixel " << i / 4;
        ASSERT_EQ(drawn.pixels[i + 2], drawn.pixels[i + 3]) << "pixel " << i / 4;
        changed += drawn.pixels[i + 1] != source.pixels[i + 1];
    }
    EXPECT_GT(changed, drawn.pixels.size() / 8) << "the photograph came back";
    // Nothing of the connection is left behind.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind("norvo-", 0), std::string::npos) << e.path();
}

TEST(TestHost, RefusesWhatItCannotDo)
{
    Norvo::Test::TempDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"no arguments", {}, 2},
        {"unknown option", {"--colour", LINECAST_SAMPLE_PICTURE, dir.file("a.png")}, 2},
        {"unreadable picture", {dir.file("missing.png"), dir.file("b.png")}, 1},
        {"unknown preset", {"--preset", "No Such Look", LINECAST_SAMPLE_PICTURE, dir.file("c.png")}, 1},
        {"unwritable drawing", {LINECAST_SAMPLE_PICTURE, dir.file("no/such/folder/d.png")}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runHost(c.args), c.status) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("b.png")));
    }
}
