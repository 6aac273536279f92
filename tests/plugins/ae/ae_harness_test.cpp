// The harness program: a whole session played as each host, its switches,
// drawing a picture file, and the plug-in's log numbering as it shows in a
// real process.

#include "tests/plugins/ae/fake_fixture.h"
#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>

using namespace Norvo::Test;
using Norvo::Pictures::ArgbFrame;
using Norvo::Test::AE::FakePlugin;
using Norvo::Pictures::loadArgbFrame;
namespace fs = std::filesystem;

namespace {

struct HarnessRun {
    int status = -1;
    std::string output; // standard output and error
};

HarnessRun harness(const std::string& arguments)
{
    HarnessRun run;
    FILE* pipe = ::popen((std::string(LINECAST_AE_HARNESS) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST(AeHarness, PlaysAWholeSessionAsEachHost)
{
    for (const char* host : {"--host FXTC", "--host PrMr", "--host FXTC --no-global-data-back",
                             "--host FXTC --version 12.0", "--host 1"}) {
        const HarnessRun run = harness(std::string(host) + " --play --leak-check --temp-home --threads 3 --size 96x64");
        EXPECT_EQ(run.status, 0) << host << "\n" << run.output;
        EXPECT_EQ(run.output.find("FAIL"), std::string::npos) << host;
        for (const char* step : {"ok   global setup", "ok   render 2", "ok   user edit", "ok   about",
                                 "ok   global setdown", "ok   leak check"})
            EXPECT_NE(run.output.find(step), std::string::npos) << host << ": " << step;
    }
}

TEST(AeHarness, FailingSuiteFailsItsStep)
{
    const HarnessRun run = harness("--fail-suite \"PF ANSI Suite\" --play --temp-home --threads 1 --size 32x32");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("FAIL about: error 516"), std::string::npos) << run.output;
}

TEST(AeHarness, DrawsAPictureFile)
{
    TempDir dir;
    const std::string out = dir.file("drawn.png");
    const HarnessRun run = harness("--temp-home " + std::string(LINECAST_SAMPLE_PICTURE) + " " + out);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Artistic drawing (After Effects plug-in) written to " + out), std::string::npos)
        << run.output;
    const ArgbFrame source = loadArgbFrame(LINECAST_SAMPLE_PICTURE);
    const ArgbFrame drawn = loadArgbFrame(out);
    EXPECT_EQ(drawn.width, source.width);
    EXPECT_EQ(drawn.height, source.height);
    EXPECT_NE(drawn.pixels, source.pixels);

    EXPECT_EQ(harness("").status, 2);
    EXPECT_EQ(harness("--temp-home --preset \"No Such Preset\" " + std::string(LINECAST_SAMPLE_PICTURE) + " " + out)
                  .status,
              1);
}

// The harness with the stand-in application, which records every request.
TEST_F(FakePlugin, HarnessSendsTheFramesSizeWithAUserChange)
{
    describe(R"(param
{
    id 31
    type combobox
    values "Custom|Default|Sketch"
    def 2
    value 2
    supervise true
}
)");
    Norvo::Pictures::ArgbFrame picture;
    picture.width = 720;
    picture.height = 40;
    picture.pixels.assign(std::size_t(picture.width) * picture.height * 4, 255);
    const std::string in = (rpc() / "in.png").string(), out = (rpc() / "out.png").string();
    Norvo::Pictures::writePicture(picture, in);
    const std::string bundle = "--bundle " + std::string(LINECAST_AE_FAKE_BUNDLE) + " ";
    struct Case {
        std::string arguments;
        int width, height;
    };
    const Case cases[] = {
        {bundle + "--preset Sketch " + in + " " + out, 720, 40},
        {bundle + "--play --threads 1 --size 96x64", 96, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        fs::remove_all(fake() / "requests");
        const HarnessRun run = harness(c.arguments);
        const auto sent = requests(Norvo::VRPC::M2S_ParamChanged);
        ASSERT_EQ(sent.size(), 1u) << run.output;
        const auto request = Norvo::VRPC::parseParamChanged(sent[0].data);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->id, 31);
        EXPECT_EQ(request->width, c.width);
        EXPECT_EQ(request->height, c.height);
    }
}

TEST(AeHarness, LogFilesAreNumberedAndRotated)
{
    std::vector<std::string> sixty;
    for (int n = 1; n <= 30; ++n) {
        sixty.push_back("Norvo_" + std::to_string(n) + ".log");
        sixty.push_back("NorvoRPC_" + std::to_string(n) + ".log");
    }
    const std::vector<std::string> others = {"notes.txt", "Norvo_.log", "NorvoRPC_x.log", "Norvo_3.log.old"};
    std::vector<std::string> sixtyAndOthers = sixty;
    sixtyAndOthers.insert(sixtyAndOthers.end(), others.begin(), others.end());
    // The eleven lowest entries, by number and then by name.
    std::set<std::string> removed = {"NorvoRPC_6.log"};
    for (int n = 1; n <= 5; ++n)
        removed.insert({"Norvo_" + std::to_string(n) + ".log", "NorvoRPC_" + std::to_string(n) + ".log"});

    struct Case {
        const char* what;
        std::vector<std::string> files;
        long number;
        std::set<std::string> removed;
    };
    const Case cases[] = {
        {"an empty folder", {}, 1, {}},
        {"a pair numbered 7", {"Norvo_7.log", "NorvoRPC_7.log"}, 8, {}},
        {"sixty numbered files and four others", sixtyAndOthers, 31, removed},
        {"any four characters after the number", {"Norvo_3.txt", "Norvo_9.log.old"}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home;
        const fs::path logs = home.path() / ".local/state/NORVO/Logs";
        fs::create_directories(logs);
        for (const auto& name : c.files)
            writeFile((logs / name).string(), "old\n");

        const HarnessRun run = harness("--bundle " + std::string(LINECAST_AE_FAKE_BUNDLE) + " --home " +
                                home.path().string() + " --play --threads 1 --size 16x16");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(run.output, m, std::regex("Thunk log: (.*)/NorvoRPC_(-?[0-9]+)\\.log\n")))
            << run.output;
        EXPECT_EQ(m[1].str(), logs.string());
        EXPECT_EQ(std::stol(m[2].str()), c.number);
        EXPECT_NE(run.output.find("AppLog: " + logs.string() + "/Norvo_" + std::to_string(c.number) + ".log\n"),
                  std::string::npos);
        for (const auto& name : c.files)
            EXPECT_EQ(fs::exists(logs / name), c.removed.count(name) == 0) << name;
    }
}

TEST(AeHarness, ModuleExportsOnlyTheEntryPoint)
{
    const std::string module = std::string(LINECAST_AE_BUNDLE) + "/Contents/Linux-x86-64/LinecastArtistic.so";
    FILE* pipe = ::popen(("nm -D --defined-only --format=posix '" + module + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string symbol = line;
        exported.push_back(symbol.substr(0, symbol.find(' ')));
    }
    ASSERT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(exported, std::vector<std::string>{"EntryPointFunc"});
}
