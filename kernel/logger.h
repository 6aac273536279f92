#pragma once
// One place for all diagnostic output. Every message written through Qt's
// logging goes to one handler that formats it into one line and writes the
// line to the system log, to standard error and to the application's log
// file. Rules (built in, NORVO_LOG_RULES, "LogRules.txt") decide which
// levels each category lets through.

#include <QLoggingCategory>
#include <QString>

#include <chrono>
#include <string>

namespace Norvo {

// The category of the application shell and of the kernel.
Q_DECLARE_LOGGING_CATEGORY(lcKernel)

class Logger {
public:
    // The log file; call before the first message. An empty path means no
    // log file. Without a call the file is "NORVO.log" in the Log location.
    static void setLogFilePath(const std::string& utf8Path);
    // Reads the rules, installs the category filter and the message
    // handler. Only the first call does anything.
    static void init();
    static void categoryFilter(QLoggingCategory* category);
    static void messageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& message);
    // Writes the closing line and closes the file; registered to run at
    // exit. Lines logged afterwards still reach the system log and standard
    // error, never the file.
    static void shutdown();
};

namespace Detail {

// The parts of one log line.
struct LogLineParts {
    QString prefix;     // "[<pid>] "
    QString time;       // "hh:mm:ss"
    QString thread;     // "main" or the thread id in hexadecimal
    QtMsgType type = QtDebugMsg;
    const char* category = nullptr;
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
    QString message;
};
QString formatLogLine(const LogLineParts& parts);

// Whether an existing log file is started anew instead of appended to.
bool logFileTooOld(std::chrono::system_clock::time_point lastModified,
                   std::chrono::system_clock::time_point now);

} // namespace Detail
} // namespace Norvo
