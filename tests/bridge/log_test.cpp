// The bridge's own log: switch, line formats, limits and whole lines.

#include "bridge/log.h"

#include "platform/alert.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace Norvo::VRPC;
using Norvo::Test::TempDir;

// Unset is off, as are "0" and "no" or "off" in any letter case, including "oF". Every other value
// turns tracing on, among them "1", "yes", "true" and a lone "o".
TEST(BridgeLog, TraceSwitchFollowsTheVariable)
{
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {
        {nullptr, false}, {"0", false}, {"no", false}, {"No", false}, {"off", false},
        {"OFF", false},   {"oF", false}, {"1", true},   {"yes", true}, {"on", true},
        {"ON", true},     {"o", true},   {"", true},    {"true", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(traceSwitchFromValue(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(BridgeLog, WithoutAPathEachLineOnlyReportsThatToStandardError)
{
    // With both paths empty, each warnLog call writes the same fixed notice to standard error
    // instead of its formatted text, so two calls give exactly two notices and the arguments never
    // show.
    setLogPaths("", "");
    ::testing::internal::CaptureStderr();
    warnLog("first %d\n", 1);
    warnLog("second\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "!!! Log file for thunk is not set !!!\n!!! Log file for thunk is not set !!!\n");
}

class BridgeLogFile : public ::testing::Test {
protected:
    // Each test gets a fresh directory and log file. Every alert is recorded as "title|text" so
    // that a test can compare what the user would be shown.
    void SetUp() override
    {
        log_ = dir_.file("thunk.log");
        setLogPaths(log_, dir_.file("app.log"));
        setLogSide('S'); // other tests of this program write as the master
        Norvo::Platform::setAlertHandler([this](const std::string& title, const std::string& text) {
            alerts_.push_back(title + "|" + text);
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it is cleared before the fixture goes and later
        // alerts cannot reach a destroyed vector.
        Norvo::Platform::setAlertHandler({});
        setLogSide('S');
    }
    std::string text() const { return Norvo::Test::readFile(log_); }
    // The file without the trace line that follows an error when tracing is on.
    std::string errorText() const
    {
        const std::string t = text();
        // When no trace line is present, find gives npos and substr keeps the whole text.
        return t.substr(0, t.find("[S]: Show string to user: "));
    }

    TempDir dir_;
    std::string log_;
    std::vector<std::string> alerts_;
};

TEST_F(BridgeLogFile, WarningsCarryTheSide)
{
    warnLog("value %d\n", 5);
    setLogSide('M');
    warnLog("from the plug-in\n");
    // The side letter is read at each call, so changing it mid-test only changes the lines written
    // afterwards.
    EXPECT_EQ(text(), "[S]: value 5\n[M]: from the plug-in\n");
    // appLogPath gives back the second path handed to setLogPaths.
    EXPECT_EQ(appLogPath(), dir_.file("app.log"));
}

TEST_F(BridgeLogFile, LongLinesAreCutInsideTheBuffer)
{
    const std::string huge(10000, 'a');
    warnLog("%s", huge.c_str());
    // The 10000 characters come back as the five-byte "[S]: " prefix plus 4090 of them, 4095 bytes
    // in all. No newline appears because the format never had one.
    EXPECT_EQ(text(), "[S]: " + std::string(4090, 'a'));
}

TEST_F(BridgeLogFile, ErrorsCarryTheVersionBlockAndReachTheUser)
{
    setBundleIdentifier("com.norvo.linecastclassic.bundle");
    errorLog("Handshake failed");
    const std::string version = "[M] Product: \t[no bundle]\nVersion: \t\t[no bundle]\n";
    EXPECT_EQ(bundleVersionText(), version);
    // An error line has no side prefix: it is the version block, a blank line, the message and a
    // newline. The alert carries the same text without that final newline. The block shows "[no
    // bundle]" even though an identifier was set.
    EXPECT_EQ(errorText(), version + "\nHandshake failed\n");
    ASSERT_EQ(alerts_.size(), 1u);
    EXPECT_EQ(alerts_[0], "VRPC Error|" + version + "\nHandshake failed");
}

TEST_F(BridgeLogFile, LongErrorsKeepTheirFinalLineEnd)
{
    // This message is far past the 4095-byte limit shown by the previous test. It must still be
    // cut so that the file keeps a final newline.
    errorLog("%s", std::string(9000, 'e').c_str());
    const std::string t = errorText();
    ASSERT_FALSE(t.empty());
    EXPECT_LE(t.size(), 4095u);
    EXPECT_EQ(t.back(), '\n');
    // The first 'e' comes right after the version block and the one blank-line newline that
    // separates it from the message.
    EXPECT_EQ(t.find("eee"), bundleVersionText().size() + 1);
}

TEST_F(BridgeLogFile, ConcurrentWritersLeaveWholeLines)
{
    // Eight threads each write 500 lines of about 330 bytes at once. The file is then parsed line
    // by line to show that no two lines were interleaved.
    constexpr int kThreads = 8, kLines = 500;
    const std::string filler(300, 'x');
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                warnLog("thread %d line %d %s end\n", t, i, filler.c_str());
        });
    for (auto& w : writers)
        w.join();
    std::istringstream in(text());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        int t = -1, i = -1;
        // Room for the 300-character filler read by %399s plus its terminating null.
        char tail[400] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "[S]: thread %d line %d %399s", &t, &i, tail), 3) << line;
        EXPECT_EQ(std::string(tail), filler) << line;
        // A line that was cut short or joined to another would not end in " end".
        EXPECT_EQ(line.substr(line.size() - 4), " end") << line;
    }
    // Exactly 4000 lines: a torn line would add lines and a lost line would remove one.
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(BridgeLog, ProcessAliveFollowsTheProcessTable)
{
    // The test's own pid is reported alive, while 0, -1 and a value too wide for a 32-bit pid are
    // all reported not alive.
    EXPECT_TRUE(processAlive(::getpid()));
    EXPECT_FALSE(processAlive(0));
    EXPECT_FALSE(processAlive(-1));
    EXPECT_FALSE(processAlive(1LL << 40));
}
