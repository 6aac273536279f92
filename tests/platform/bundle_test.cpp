// Bundles laid out on disk, and their info dictionaries.

#include "platform/bundle.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Norvo::Platform;
namespace fs = std::filesystem;

namespace {

// Lays out an empty bundle with the Contents/Linux-x86-64 and Contents/Resources folders, and
// writes Info.plist only when text is given. Returns the root path.
std::string makeBundle(const Norvo::Test::TempDir& dir, const std::string& name, const char* plist)
{
    const fs::path root = dir.path() / name;
    fs::create_directories(root / "Contents" / "Linux-x86-64");
    fs::create_directories(root / "Contents" / "Resources");
    if (plist)
        Norvo::Test::writeFile((root / "Contents" / "Info.plist").string(), plist);
    return root.string();
}

// A small property list with the executable name, an identifier, a version, and an integer entry
// for checking values that are not strings.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleExecutable</key>
  <string>LinecastArtisticMain</string>
  <key>CFBundleIdentifier</key>
  <string>com.norvo.linecastartistic.bundle</string>
  <key>CFBundleVersion</key>
  <string>6.1.422.28371</string>
  <key>LSMinimumSystemVersion</key>
  <integer>10</integer>
</dict>
</plist>
)";

} // namespace

TEST(Bundle, ReadsItsInfoDictionary)
{
    Norvo::Test::TempDir dir;
    const auto root = makeBundle(dir, "LinecastArtisticMain.app", kPlist);
    // The path is passed with a trailing slash, yet root() comes back without it.
    const auto b = Bundle::at(root + "/");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->root(), root);
    EXPECT_EQ(b->infoString("CFBundleVersion"), "6.1.422.28371");
    // The executable path is the bundle root, then Contents/Linux-x86-64, then the
    // CFBundleExecutable value.
    EXPECT_EQ(b->executablePath(), root + "/Contents/Linux-x86-64/LinecastArtisticMain");
    EXPECT_EQ(b->resourcesPath(), root + "/Contents/Resources");
    ASSERT_TRUE(b->info());
    // The integer entry exists in the dictionary but is not a string, so infoString gives nothing
    // for it, the same as for a missing key.
    EXPECT_FALSE(b->info()->at("LSMinimumSystemVersion").isString);
    EXPECT_FALSE(b->infoString("LSMinimumSystemVersion"));
    EXPECT_FALSE(b->infoString("Missing"));
}

// A path that does not exist gives no bundle at all. A bundle whose plist is absent or malformed
// still exists but has no dictionary, so it has no executable name either.
TEST(Bundle, MissingOrBrokenInfoGivesNoDictionary)
{
    Norvo::Test::TempDir dir;
    EXPECT_FALSE(Bundle::at(dir.file("nothing.app")));
    const auto bare = Bundle::at(makeBundle(dir, "Bare.app", nullptr));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->info());
    EXPECT_EQ(bare->executablePath(), "");
    const auto broken = Bundle::at(makeBundle(dir, "Broken.app", "<plist><dict><key>"));
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->info());
}

// The code file must sit directly in Contents/Linux-x86-64 of a named folder, and the root is
// everything before "/Contents". A deeper subfolder, a library outside any bundle, or a Contents
// folder at the filesystem root gives an empty root.
TEST(Bundle, CodeFilesFindTheirBundleRoot)
{
    struct Case {
        const char* code;
        const char* root;
    };
    const Case cases[] = {
        {"/x/Linecast.ofx.bundle/Contents/Linux-x86-64/Linecast.ofx", "/x/Linecast.ofx.bundle"},
        {"/x/P.plugin/Contents/Linux-x86-64/P.so", "/x/P.plugin"},
        {"/x/P.plugin/Contents/Linux-x86-64/sub/P.so", ""},
        {"/usr/lib/libc.so.6", ""},
        {"/Contents/Linux-x86-64/x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bundle::rootOfCodeFile(c.code), c.root) << c.code;
}

TEST(Bundle, AnUnbundledProgramHasNoBundle)
{
    // A static variable of the test binary lies in no bundle, so no containing bundle is found. No
    // loaded bundle carries the product identifier either.
    static int anchor;
    EXPECT_FALSE(Bundle::containing(&anchor));
    EXPECT_FALSE(Bundle::loadedWithIdentifier("com.norvo.linecastartistic.bundle"));
}
