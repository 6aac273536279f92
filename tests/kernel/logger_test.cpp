// The logger end to end, each run in a process of its own (the logger is
// set up once per process): rules from the environment and the rules file,
// the banner, the file's age rule, many threads, and the exit.

#include "platform/process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Each case gets a fresh temporary home, and the child process inherits these variables. The log
// directory comes from XDG_STATE_HOME, and PROBE_STDERR sends the child's standard error to a file
// the case can read.
class LoggerRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ::setenv("HOME", qPrintable(home.path()), 1);
        ::setenv("XDG_STATE_HOME", qPrintable(home.filePath("state")), 1);
        ::setenv("XDG_DATA_HOME", qPrintable(home.filePath("data")), 1);
        ::setenv("XDG_CONFIG_HOME", qPrintable(home.filePath("config")), 1);
        ::setenv("PROBE_STDERR", qPrintable(home.filePath("stderr.txt")), 1);
        ::unsetenv("NORVO_LOG_RULES");
        // Made in advance so writeRulesFile can write here and the default log file has a folder
        // to go in.
        ASSERT_TRUE(QDir().mkpath(logDir()));
    }
    // setenv changes the whole test process, so the rules are cleared again to keep them out of
    // the next case.
    void TearDown() override { ::unsetenv("NORVO_LOG_RULES"); }

    QString logDir() const { return home.filePath("state/NORVO/Logs"); }

    // Starts the probe program with the given arguments and waits up to 120 seconds. Returns its
    // exit status, or -1 when wait yields no status.
    int run(std::vector<std::string> args)
    {
        auto child = Norvo::Platform::ChildProcess::start(LOGGER_PROBE, args);
        const auto status = child.wait(std::chrono::seconds(120));
        return status ? *status : -1;
    }

    // A file that cannot be opened reads as "<missing>", so content checks fail instead of
    // matching empty text.
    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    }

    void writeRulesFile(const QByteArray& text)
    {
        QFile f(logDir() + "/LogRules.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir home;
};

// Forty asterisks frame both the banner and the rules block.
const QString kStars(40, '*');

TEST_F(LoggerRun, DefaultRulesBannerAndLines)
{
    const QString log = home.filePath("app.log");
    ASSERT_EQ(run({"lines", log.toStdString()}), 0);
    const QString text = read(log);
    const QStringList lines = text.split('\n');
    ASSERT_GE(lines.size(), 14) << qPrintable(text);

    EXPECT_EQ(lines[0], kStars);
    // mid(11) skips the 11-character label "Started  : ".
    EXPECT_TRUE(QDateTime::fromString(lines[1].mid(11), "yyyy-MM-dd hh:mm:ss").isValid());
    EXPECT_TRUE(lines[1].startsWith("Started  : "));
    EXPECT_EQ(lines[2], "Process  : " + QFileInfo(LOGGER_PROBE).canonicalFilePath());
    EXPECT_EQ(lines[3], "Version  :  / 6.1.422.28371 plugin");
    EXPECT_TRUE(lines[4].startsWith("OS       : ") && lines[4].size() > 11);
    EXPECT_TRUE(lines[5].startsWith("CPU      : ") && lines[5].endsWith(" code: x86_64"));
    EXPECT_TRUE(QRegularExpression("^PID      : \\d+$").match(lines[6]).hasMatch());
    EXPECT_TRUE(QRegularExpression("^Thread ID: [0-9a-f]+ - main$").match(lines[7]).hasMatch());
    EXPECT_EQ(lines.mid(8, 5).join('\n'),
              kStars + "\nActive Log Rules:\n*=critical\nqt*=info\n" + kStars);

    // Only critical lines of our categories and Qt's from info upwards; the
    // critical line names no place (release builds carry no context).
    const QString pid = lines[6].mid(11);
    const QStringList body = lines.mid(13);
    // Every body line must carry this process's PID as prefix and "main" as thread name, then the
    // tail captured for the checks below.
    const QRegularExpression lineRe("^\\[" + pid + "\\] \\[\\d\\d:\\d\\d:\\d\\d\\] \\[main\\] (.*)$");
    ASSERT_GE(body.size(), 2);
    EXPECT_EQ(body[body.size() - 2], "[" + pid + "] *** Logger shutdown ***");
    EXPECT_EQ(body.back(), "");
    QStringList tails;
    for (const QString& l : body.mid(0, body.size() - 2)) {
        const auto m = lineRe.match(l);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(l);
        tails << m.captured(1);
    }
    // Under "*=critical" the debug, info and warning lines of lib.kernel are dropped, while
    // "qt*=info" lets qt.probe's info line through: two lines in total.
    ASSERT_EQ(tails.size(), 2) << qPrintable(text);
    EXPECT_TRUE(tails[0].startsWith("[crt] [lib.kernel] ") && tails[0].endsWith("critical line"));
    EXPECT_EQ(tails[1], "[inf] [qt.probe] qt info line");

    // The same lines went to standard error.
    EXPECT_TRUE(read(home.filePath("stderr.txt")).contains("[inf] [qt.probe] qt info line"));
    struct stat st{};
    ASSERT_EQ(::stat(qPrintable(log), &st), 0);
    // The new log file is created with permission bits 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(LoggerRun, EnvironmentAndRulesFile)
{
    ::setenv("NORVO_LOG_RULES", "lib.kernel=info;lib.*=debug;bad*rule=debug", 1);
    writeRulesFile("lib.ignored=debug\n[common]\nlib.gui=debug # same level: dropped\n"
                   "[Linecast]\nlib.kernel=warning\n[other]\nlib.kernel=debug\n");
    // With no path argument the log goes to NORVO.log in the state log folder.
    ASSERT_EQ(run({"lines"}), 0); // default file
    const QString text = read(logDir() + "/NORVO.log");
    EXPECT_TRUE(text.contains(kStars + "\nActive Log Rules:\n*=critical\nqt*=info\nlib.*=debug\n"
                                       "lib.kernel=warning\n" + kStars + "\n"))
        << qPrintable(text);
    // Initialisation errors are logged as one critical line of the "default" category, with the
    // message joined directly after the colon.
    EXPECT_TRUE(text.contains("[crt] [default] Errors during Logger initialization:"
                              "Logger ERROR: LogRule::parse() failed on \"bad*rule=debug\""));
    EXPECT_FALSE(text.contains("debug line"));
    EXPECT_FALSE(text.contains("[inf] [lib.kernel]"));
    EXPECT_TRUE(text.contains("[wrn] [lib.kernel] warning line"));
    EXPECT_TRUE(text.contains("critical line"));
}

TEST_F(LoggerRun, UnreadableRulesFileIsReported)
{
    // A folder in place of the rules file makes opening it fail. The error names the path in
    // quotes and ends with a newline.
    ASSERT_TRUE(QDir().mkpath(logDir() + "/LogRules.txt")); // a folder: cannot be read
    ASSERT_EQ(run({"lines"}), 0);
    EXPECT_TRUE(read(logDir() + "/NORVO.log")
                    .contains("Errors during Logger initialization:Error opening \"" + logDir() +
                              "/LogRules.txt\"\n"));
}

// A log older than a day is truncated. A younger one is appended to after blank lines, so "OLD
// CONTENT\n" is followed by three newlines and then the banner.
TEST_F(LoggerRun, FileAgeDecidesTruncateOrAppend)
{
    const struct {
        qint64 ageSeconds;
        bool kept;
    } cases[] = {{2 * 86400, false}, {3600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ageSeconds);
        const QString log = home.filePath("aged.log");
        {
            QFile f(log);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("OLD CONTENT\n");
            f.close();
            // The file is reopened so setFileTime has an open file to act on. The QFile goes out
            // of scope, and so is closed, before the probe starts.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                      QFileDevice::FileModificationTime));
        }
        ASSERT_EQ(run({"lines", log.toStdString()}), 0);
        const QString text = read(log);
        if (c.kept)
            EXPECT_TRUE(text.startsWith("OLD CONTENT\n\n\n\n" + kStars + "\n")) << qPrintable(text);
        else
            EXPECT_TRUE(text.startsWith(kStars + "\n")) << qPrintable(text);
    }
}

// An empty path opens no file: the failure goes to standard error with the empty name, and the
// lines still reach standard error.
TEST_F(LoggerRun, EmptyPathMeansNoFile)
{
    ASSERT_EQ(run({"lines", ""}), 0);
    EXPECT_FALSE(QFileInfo::exists(logDir() + "/NORVO.log"));
    const QString err = read(home.filePath("stderr.txt"));
    EXPECT_TRUE(err.startsWith("*** initLogFile() FAILED: can't open \n")) << qPrintable(err);
    EXPECT_TRUE(err.contains("critical line"));
}

// Every line whole, every line once, in the file and on standard error.
TEST_F(LoggerRun, ManyThreadsWriteWholeLines)
{
    const QString log = home.filePath("threads.log");
    ::setenv("NORVO_LOG_RULES", "lib*=warning", 1);
    ASSERT_EQ(run({"threads", log.toStdString()}), 0);
    const QRegularExpression re("^\\[\\d+\\] \\[\\d\\d:\\d\\d:\\d\\d\\] \\[[0-9a-f]+\\] \\[wrn\\] "
                                "\\[lib.kernel\\] t(\\d) n(\\d+) 0123456789abcdefghijklmnopqrstuvwxyz$");
    for (const QString& path : {log, home.filePath("stderr.txt")}) {
        SCOPED_TRACE(qPrintable(path));
        std::set<std::pair<int, int>> seen;
        int bad = 0;
        for (const QString& line : read(path).split('\n')) {
            // Lines with neither tag belong to the banner or the closing line. Any other line must
            // match the regex whole, so two writes interleaved within one line count as broken;
            // only the first four are reported.
            if (!line.contains("[wrn]") && !line.contains("[lib.kernel]"))
                continue; // banner and closing lines
            const auto m = re.match(line);
            if (!m.hasMatch()) {
                if (++bad < 5)
                    ADD_FAILURE() << "broken line: " << qPrintable(line);
                continue;
            }
            seen.emplace(m.captured(1).toInt(), m.captured(2).toInt());
        }
        EXPECT_EQ(bad, 0);
        // Each thread/number pair is stored once, so reaching 16000 shows every line arrived at
        // least once in each output.
        EXPECT_EQ(seen.size(), 8u * 2000u);
    }
}

// Threads still log while the process exits: the file ends with the
// closing line, and nothing is written to it afterwards.
TEST_F(LoggerRun, ShutdownWhileThreadsLog)
{
    const QString log = home.filePath("exit.log");
    ::setenv("NORVO_LOG_RULES", "lib*=warning", 1);
    // In "exit" mode the detached threads never stop, so this checks that the shutdown line is
    // written last, exactly once, while other threads still log.
    ASSERT_EQ(run({"exit", log.toStdString()}), 0);
    const QString text = read(log);
    ASSERT_TRUE(text.endsWith("] *** Logger shutdown ***\n")) << qPrintable(text.right(300));
    EXPECT_EQ(text.count("*** Logger shutdown ***"), 1);
    EXPECT_TRUE(text.contains("still logging"));
    EXPECT_TRUE(text.contains("main returns"));
    // Lines after the shutdown still reached standard error.
    const QString err = read(home.filePath("stderr.txt"));
    EXPECT_TRUE(err.contains("still logging"));
}

} // namespace
