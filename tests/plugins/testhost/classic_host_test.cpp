// The test host carrying the classic application, as a user runs it: the
// sample picture drawn in every classic preset.

#include "platform/process.h"

#include "tools/pictures/argb_frame.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Norvo;
using namespace std::chrono_literals;

namespace {

// With the B&W and Color variants of these 16 looks plus Default, the test runs 33 presets.
const char* const kLooks[] = {"Academic",     "Aquarelle Pencils", "Blurred Vision", "Charcoal Drawing",
                              "Dynamic",      "Graphite",          "Hard Pencils",   "Harmony",
                              "Intense",      "Long Strokes",      "Ostrel",         "Rough Draft",
                              "Scrawls",      "Smoke Screen",      "Soft Lines",     "White Key"};

TEST(ClassicTestHost, DrawsTheSamplePictureInEveryPreset)
{
    Norvo::Test::TempDir dir;
    const Pictures::ArgbFrame source = Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    std::vector<std::string> presets{"Default"};
    for (const char* look : kLooks)
        for (const char* variant : {"B&W", "Color"})
            presets.push_back(std::string("NORVO ") + look + " [" + variant + "]");
    for (const std::string& preset : presets) {
        SCOPED_TRACE(preset);
        const std::string out = dir.file("drawing.png");
        // Each preset runs in its own child process and writes over the same output file.
        auto host = Platform::ChildProcess::start(
            LINECAST_CLASSIC_HOST, {"--log", dir.file("bridge.log"), "--preset", preset, LINECAST_SAMPLE_PICTURE, out});
        const auto status = host.wait(120s);
        ASSERT_TRUE(status.has_value());
        ASSERT_EQ(*status, 0);
        const Pictures::ArgbFrame drawn = Pictures::loadArgbFrame(out);
        ASSERT_EQ(drawn.width, source.width);
        ASSERT_EQ(drawn.height, source.height);
        std::size_t grey = 0, changed = 0;
        for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) {
            // Byte 0 is alpha, which must be kept. A pixel counts as grey when bytes 1 to 3 are
            // equal.
            ASSERT_EQ(drawn.pixels[i], source.pixels[i]) << "alpha of pixel " << i / 4;
            grey += drawn.pixels[i + 1] == drawn.pixels[i + 2] && drawn.pixels[i + 2] == drawn.pixels[i + 3];
            changed += drawn.pixels[i + 1] != source.pixels[i + 1];
        }
        // pixels.size() counts bytes, so size / 16 means more than a quarter of the pixels
        // changed. For example, 1000 pixels need more than 250 changed.
        EXPECT_GT(changed, drawn.pixels.size() / 16) << "the photograph came back";
        // Default lacks "[Color]", so it must be all grey like the B&W presets. size / 4 is the
        // pixel count.
        if (preset.find("[Color]") == std::string::npos)
            EXPECT_EQ(grey, drawn.pixels.size() / 4) << "a grey look";
        else
            EXPECT_LT(grey, drawn.pixels.size() / 4) << "a colour look";
    }
}

} // namespace
