/*
 * Tests the logger's helpers as pure functions: building the rule list from environment text and a
 * sectioned rules file, printing the active rules, naming levels, applying rules to real
 * QLoggingCategory objects, formatting a line, and judging a file's age. Every input is passed as
 * an argument, so no process-wide logger is started here. Parse failures collect in a QString
 * out-parameter, one "Logger ERROR" message per bad item, joined with nothing between them.
 */
#include "kernel/log_rules.h"
#include "kernel/logger.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace Norvo::Detail;

QString parseError(const char* item)
{
    return QStringLiteral("Logger ERROR: LogRule::parse() failed on \"%1\"").arg(item);
}

// The two built-in rules always come first. A rule is dropped when a later rule covers it at any
// level, or when an earlier rule of the same level covers it. This is why "qt.core=info" vanishes
// under "qt*=info", while "lib.gui=info" survives under "lib*=warning".
TEST(LogRules, RuleTextsToActiveRules)
{
    const QString builtIn = "*=critical\nqt*=info\n";
    struct Case {
        const char* environment;
        const char* file;
        QString rules; // after "Active Log Rules:\n"
        QString errors;
    };
    // Parsing rules shown here: a wildcard only at the end and only once, a non-empty category,
    // exact lower-case level names, and exactly one '='. "true" maps to debug, and "false", "none"
    // and "off" map to fatal. Items split on ';' or a newline, blank items are skipped, and '#'
    // comments out the rest of the line, later semicolons included. In a file, lines before any
    // section and sections other than [common] and the application's are ignored.
    const Case cases[] = {
        {"", "", builtIn, ""},
        // Covered by the later rule: both built-in rules go.
        {"*=debug", "", "*=debug\n", ""},
        // First pass: the exact rule is covered by the later wildcard.
        {"lib.kernel=debug;lib.*=debug", "", builtIn + "lib.*=debug\n", ""},
        // Second pass: covered by an earlier rule of the same level.
        {"lib*=warning;lib.gui=warning", "", builtIn + "lib*=warning\n", ""},
        {"lib*=warning;lib.gui=info", "", builtIn + "lib*=warning\nlib.gui=info\n", ""},
        {"qt.core=info", "", builtIn, ""},
        {"a*b=debug;=debug;lib.kernel=verbose", "", builtIn,
         parseError("a*b=debug") + parseError("=debug") + parseError("lib.kernel=verbose")},
        {"a=b=debug;**=debug;x=DEBUG;y", "", builtIn,
         parseError("a=b=debug") + parseError("**=debug") + parseError("x=DEBUG") + parseError("y")},
        {"  lib.gui  =  true ;lib.x=false\nlib.y=none;lib.z=off", "",
         builtIn + "lib.gui=debug\nlib.x=fatal\nlib.y=fatal\nlib.z=fatal\n", ""},
        {"# lib.gui=debug", "", builtIn, ""}, // a comment first: no rules
        {"lib.gui=debug # the rest is a comment;lib.x=info", "", builtIn + "lib.gui=debug\n", ""},
        {"lib.gui=debug; ;;", "", builtIn + "lib.gui=debug\n", ""},
        // File sections: [common] and the application's, any case and blanks.
        {"", "lib.before=debug\n[common]\nlib.gui=info # why\n\n[ LineCast ]\nlib.kernel=debug\n"
             "[other]\nlib.other=debug\n",
         builtIn + "lib.gui=info\nlib.kernel=debug\n", ""},
        // Order: environment, common, application; a later equal rule wins.
        {"lib.gui=debug", "[linecast]\nlib.gui=warning\n[common]\nlib.gui=info\n",
         builtIn + "lib.gui=warning\n", ""},
        {"", "[common]\nbad\n", builtIn, parseError("bad")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "env \"" << c.environment << "\" file \"" << c.file << "\"");
        QString errors;
        // The application name is passed in lower case, yet "[ LineCast ]" still matches; section
        // names compare without case and without surrounding blanks. Common rules always go before
        // the application's rules, whatever order they appear in the file.
        const auto rules =
            assembleLogRules(c.environment, splitRuleFile(c.file, "linecast"), errors);
        EXPECT_EQ(activeRulesText(rules).toStdString(),
                  ("Active Log Rules:\n" + c.rules).toStdString());
        EXPECT_EQ(errors.toStdString(), c.errors.toStdString());
    }
}

TEST(LogRules, LevelNames)
{
    // The numbers are QtMsgType values (QtDebugMsg 0, QtWarningMsg 1, QtCriticalMsg 2, QtFatalMsg
    // 3, QtInfoMsg 4); anything else is named "<error>".
    const std::pair<int, const char*> cases[] = {
        {0, "debug"}, {4, "info"}, {1, "warning"}, {2, "critical"}, {3, "fatal"}, {7, "<error>"}};
    for (const auto& [level, name] : cases)
        EXPECT_STREQ(logLevelName(level), name);
}

// Enabled levels per category: debug, info, warning, critical.
TEST(LogRules, CategoryLevelsOnRealCategories)
{
    QString errors;
    // "lib.n*=off" maps to fatal, so lib.net loses even critical. "lib.gui" matches only that
    // exact name, so lib.gui.sub and "default" fall back to "*=critical".
    const auto rules = assembleLogRules("lib.gui=info;lib.n*=off;lib.net.x=warning;qt.a=debug",
                                        {}, errors);
    ASSERT_TRUE(errors.isEmpty());
    const struct {
        const char* name;
        bool debug, info, warning, critical;
    } cases[] = {
        {"lib.kernel", false, false, false, true},
        {"lib.gui", false, true, true, true},
        {"lib.gui.sub", false, false, false, true}, // exact rule only
        {"lib.net", false, false, false, false},
        {"lib.net.x", false, false, true, true},    // later rule overrides
        {"qt.core", false, true, true, true},
        {"qt.a", true, true, true, true},
        {"default", false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLoggingCategory category(c.name);
        // Returns true when at least one rule matched the category.
        EXPECT_TRUE(applyLogRules(&category, rules));
        EXPECT_EQ(category.isDebugEnabled(), c.debug);
        EXPECT_EQ(category.isInfoEnabled(), c.info);
        EXPECT_EQ(category.isWarningEnabled(), c.warning);
        EXPECT_EQ(category.isCriticalEnabled(), c.critical);
    }
    QLoggingCategory unmatched("lib.kernel");
    // A rule list that does not match the category leaves nothing to apply, so the call returns
    // false.
    EXPECT_FALSE(applyLogRules(&unmatched, {{"qt", 0, 1}}));
}

// Layout: prefix, then time, thread, level tag and category in brackets, then an optional
// "[file:line function]", then the message with one newline. The place appears only for critical
// and fatal lines. A message that already ends in a newline is not given a second one.
TEST(LogLine, Format)
{
    LogLineParts p;
    p.prefix = "[42] ";
    p.time = "10:11:12";
    p.thread = "main";
    p.category = "lib.kernel";
    p.file = "engine";
    p.line = 7;
    p.function = "f";
    p.message = "text";
    const struct {
        QtMsgType type;
        bool file, function;
        const char* message;
        const char* line;
    } cases[] = {
        {QtCriticalMsg, true, true, "text", "[42] [10:11:12] [main] [crt] [lib.kernel] [engine:7 f] text\n"},
        {QtFatalMsg, true, false, "text", "[42] [10:11:12] [main] [fatal] [lib.kernel] [engine:7] text\n"},
        {QtCriticalMsg, false, true, "text", "[42] [10:11:12] [main] [crt] [lib.kernel] [f] text\n"},
        {QtCriticalMsg, false, false, "text", "[42] [10:11:12] [main] [crt] [lib.kernel] text\n"},
        {QtDebugMsg, true, true, "text\n", "[42] [10:11:12] [main] [dbg] [lib.kernel] text\n"},
        {QtWarningMsg, true, true, "text", "[42] [10:11:12] [main] [wrn] [lib.kernel] text\n"},
        {QtInfoMsg, true, true, "text", "[42] [10:11:12] [main] [inf] [lib.kernel] text\n"},
    };
    for (const auto& c : cases) {
        p.type = c.type;
        p.file = c.file ? "engine" : nullptr;
        p.function = c.function ? "f" : nullptr;
        p.message = c.message;
        EXPECT_EQ(formatLogLine(p).toStdString(), c.line);
    }
}

// A file counts as too old once it is more than 24 hours older than now; one second past that is
// enough. A modification time in the future is never too old.
TEST(LogFile, AgeRule)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    EXPECT_TRUE(logFileTooOld(now - hours(48), now));
    EXPECT_TRUE(logFileTooOld(now - hours(24) - seconds(1), now));
    EXPECT_FALSE(logFileTooOld(now - hours(1), now));
    EXPECT_FALSE(logFileTooOld(now + hours(1), now));
}

} // namespace
