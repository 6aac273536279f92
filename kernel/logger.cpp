/*
 * Routes every Qt log message through one handler that writes a formatted line to the system log,
 * to standard error and, once opened, to the log file. Logger::init runs once: it assembles the
 * rules, installs the category filter and the handler, and registers shutdown to run at exit. All
 * mutable state sits in one LoggerState guarded by its mutex. The file is opened by the first
 * message, and its state only moves forward from NotOpened to Open or Failed and finally to
 * Closed, so a failed or closed file is never reopened.
 */
#include "logger.h"

#include "kernel/locations.h"
#include "kernel/log_rules.h"
#include "kernel/product.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/system_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Norvo {

// Kept alive to the very end: threads may still log while the process exits.
const QLoggingCategory& lcKernel()
{
    static const QLoggingCategory* category = new QLoggingCategory("lib.kernel");
    return *category;
}

namespace {

const char kLogFileName[] = "NORVO.log";
const char kRulesFileName[] = "LogRules.txt";
// Owner read-write, everybody else read-only: the file lies in the user's
// own folders, and nobody else may add lines to it.
const QFile::Permissions kLogFilePermissions = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ReadUser | QFile::WriteUser |
                                               QFile::ReadGroup | QFile::ReadOther;

// The handler tries to open the file only in NotOpened; Failed and Closed keep every later line
// out of the file.
enum class FileState { NotOpened, Open, Failed, Closed };

// Never destroyed: threads may still log while the process exits.
struct LoggerState {
    std::mutex mutex; // the handler's lock
    std::vector<LogRule> rules;
    // The filter installed before ours; it is consulted only for categories that no rule matches.
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    // Lines from this thread are tagged "main" instead of with a hexadecimal id.
    std::thread::id initThread;
    QString prefix;
    QByteArray banner;
    std::string logFilePath;
    // Tells an explicitly set empty path, which means no log file, apart from no call at all,
    // which means the default location.
    bool logFilePathSet = false;
    FileState fileState = FileState::NotOpened;
    std::unique_ptr<QFile> file;
};

LoggerState& state()
{
    static LoggerState* s = new LoggerState;
    return *s;
}

QString stars() { return QString(40, QLatin1Char('*')); }

QString applicationSectionName()
{
    // Spaces are removed and letters lower-cased, so a product name "My App" selects the rules
    // file's "myapp" section.
    return productName().remove(QLatin1Char(' ')).toLower();
}

QString buildBanner(const std::vector<LogRule>& rules)
{
    QString exe = QString::fromStdString(Platform::executablePath());
    // Qt's application path is used only when the platform gives none and a QCoreApplication
    // exists to ask.
    if (exe.isEmpty() && QCoreApplication::instance())
        exe = QCoreApplication::applicationFilePath();
    const std::string brand = Platform::cpuBrand();
    const std::string features = Platform::cpuFeatures();

    QString b = stars();
    b += QStringLiteral("\nStarted  : ") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    b += QStringLiteral("\nProcess  : ") + exe;
    b += QStringLiteral("\nVersion  : ") + QCoreApplication::applicationVersion() +
         QStringLiteral(" / ") + productFullVersion();
    b += QStringLiteral("\nOS       : ") + QString::fromStdString(Platform::osPrettyName());
    b += QStringLiteral("\nCPU      : ") + QString::fromStdString(brand);
    if (!features.empty())
        b += QStringLiteral(" Features: ") + QString::fromStdString(features);
    b += QStringLiteral(" code: x86_64");
    b += QStringLiteral("\nPID      : ") + QString::number(Platform::currentProcessId());
    b += QStringLiteral("\nThread ID: ") + QString::number(Platform::currentThreadId(), 16) +
         QStringLiteral(" - main");
    b += QLatin1Char('\n') + stars() + QLatin1Char('\n');
    // The banner lists the active rules, so init must assemble them before building it.
    b += Detail::activeRulesText(rules);
    b += stars() + QLatin1Char('\n');
    return b;
}

// With the handler's lock held, on the first message.
void openLogFile(LoggerState& s)
{
    QString path;
    try {
        // An explicitly set path wins even when empty; otherwise the file is NORVO.log in the
        // writable Log location.
        path = s.logFilePathSet
                   ? QString::fromStdString(s.logFilePath)
                   : joinPath(Locations::writable(Locations::Log), QLatin1String(kLogFileName));
    } catch (const std::exception&) {
        // An exception while finding the location leaves the path empty, which ends in Failed just
        // like a file that cannot be opened.
        path.clear();
    }
    const QFileInfo info(path);
    const bool exists = !path.isEmpty() && info.exists();
    const std::chrono::system_clock::time_point modified(
        std::chrono::milliseconds(info.lastModified().toMSecsSinceEpoch()));
    // A missing file, or one last modified more than 24 hours ago, is truncated; a newer one is
    // appended to.
    const bool fresh =
        !exists || Detail::logFileTooOld(modified, std::chrono::system_clock::now());
    auto file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (fresh ? QIODevice::Truncate : QIODevice::Append);
    // Failed is final: later messages skip the file and never try to open it again.
    if (path.isEmpty() || !file->open(mode)) {
        s.fileState = FileState::Failed;
        const std::string text = "*** initLogFile() FAILED: can't open " + path.toStdString();
        Platform::systemLog(Platform::SystemLogLevel::Error, text);
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    // When appending, three blank lines separate this session's banner from the previous run's
    // lines.
    if (!fresh)
        file->write("\n\n\n");
    // Permissions are set on a new file, and reset on an existing one whose permissions differ
    // from the mask.
    if (!exists || file->permissions() != kLogFilePermissions)
        file->setPermissions(kLogFilePermissions);
    // The banner comes first, so each session's lines follow its start time and its active rules.
    file->write(s.banner);
    file->flush();
    s.file = std::move(file);
    s.fileState = FileState::Open;
}

Platform::SystemLogLevel systemLevel(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return Platform::SystemLogLevel::Debug;
    case QtInfoMsg: return Platform::SystemLogLevel::Info;
    case QtWarningMsg: return Platform::SystemLogLevel::Warning;
    // Qt's critical maps to the system's error level, and fatal to its critical level one step
    // higher.
    case QtCriticalMsg: return Platform::SystemLogLevel::Error;
    case QtFatalMsg: return Platform::SystemLogLevel::Critical;
    }
    // Reached only for a value outside the enum's listed cases.
    return Platform::SystemLogLevel::Info;
}

// The local time as "hh:mm:ss" and the thread id in hexadecimal, made
// without Qt's locale objects, which are gone while the process exits and
// other threads may still log.
std::string clockTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[16] = "??:??:??";
    if (::localtime_r(&now, &local))
        std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string hexThreadId()
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx",
                  static_cast<unsigned long long>(Platform::currentThreadId()));
    return text;
}

void writeOut(QtMsgType type, const QByteArray& line)
{
    // The system log gets the line without its trailing newline; standard error gets it unchanged,
    // newline included.
    Platform::systemLog(systemLevel(type), line.endsWith('\n') ? line.left(line.size() - 1).toStdString()
                                                               : line.toStdString());
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace

void Logger::setLogFilePath(const std::string& utf8Path)
{
    LoggerState& s = state();
    // The path only matters before the first message, because the file is opened just once.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.logFilePath = utf8Path;
    s.logFilePathSet = true;
}

void Logger::init()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait for the one that runs, so none returns before
    // the handler is installed.
    std::call_once(once, [] {
        LoggerState& s = state();
        QString errors;
        // An unset variable gives an empty text, which contributes no rules.
        const QString environmentText = qEnvironmentVariableIsSet("NORVO_LOG_RULES")
                                            ? qEnvironmentVariable("NORVO_LOG_RULES")
                                            : QString();
        Detail::RuleFileTexts fileTexts;
        const QString rulesPath = Locations::file(Locations::Log, QLatin1String(kRulesFileName));
        // The rules file is read only when a path comes back; an unreadable file adds an error and
        // leaves both sections empty.
        if (!rulesPath.isNull()) {
            QFile rulesFile(rulesPath);
            if (!rulesFile.open(QIODevice::ReadOnly | QIODevice::Text))
                errors += QStringLiteral("Error opening \"") + rulesFile.fileName() +
                          QStringLiteral("\"\n");
            else
                fileTexts = Detail::splitRuleFile(QString::fromUtf8(rulesFile.readAll()),
                                                  applicationSectionName());
        }
        // The rules must be set before the filter is installed, because installing it runs the
        // filter at once over every existing category.
        s.rules = Detail::assembleLogRules(environmentText, fileTexts, errors);

        s.previousFilter = QLoggingCategory::installFilter(&Logger::categoryFilter);
        s.banner = buildBanner(s.rules).toUtf8();
        // For example, process 4321 gives the prefix "[4321] ".
        s.prefix = QLatin1Char('[') + QString::number(Platform::currentProcessId()) +
                   QStringLiteral("] ");
        s.initThread = std::this_thread::get_id();
        // Installed after the banner, prefix and init thread are set, since messages may arrive at
        // once from any thread.
        qInstallMessageHandler(&Logger::messageHandler);
        std::atexit(&Logger::shutdown);

        // Reported only after the handler is installed, so the errors also reach the log file.
        if (!errors.isEmpty())
            qCritical("Errors during Logger initialization:%s", qUtf8Printable(errors));
    });
}

void Logger::categoryFilter(QLoggingCategory* category)
{
    const LoggerState& s = state();
    // The previous filter runs only when no rule matched, so our rules override it wherever they
    // apply.
    if (!Detail::applyLogRules(category, s.rules) && s.previousFilter)
        s.previousFilter(category);
}

void Logger::messageHandler(QtMsgType type, const QMessageLogContext& context,
                            const QString& message)
{
    // A message raised while this thread writes a line (opening the file
    // may log) goes to the system log and standard error only.
    thread_local bool writing = false;
    LoggerState& s = state();

    const auto buildLine = [&] {
        Detail::LogLineParts parts;
        parts.prefix = s.prefix;
        parts.time = QString::fromStdString(clockTime());
        parts.thread = std::this_thread::get_id() == s.initThread
                           ? QStringLiteral("main")
                           : QString::fromStdString(hexThreadId());
        parts.type = type;
        parts.category = context.category;
        parts.file = context.file;
        parts.line = context.line;
        parts.function = context.function;
        parts.message = message;
        return Detail::formatLogLine(parts).toUtf8();
    };

    // This nested call runs on the thread that already holds the non-recursive mutex, so it must
    // skip the lock and the file or it would deadlock.
    if (writing) {
        writeOut(type, buildLine());
        return;
    }
    writing = true;
    {
        // The line is built under the lock: the C library's time zone state
        // is not safe to set up from several threads at once.
        std::lock_guard<std::mutex> lock(s.mutex);
        // The first message of the process opens the file, under the lock so that only one thread
        // tries.
        if (s.fileState == FileState::NotOpened)
            openLogFile(s);
        const QByteArray line = buildLine();
        writeOut(type, line);
        // Skipped when opening failed or after shutdown; the line has still gone to the system log
        // and standard error.
        if (s.fileState == FileState::Open) {
            s.file->write(line);
            s.file->flush();
        }
    }
    writing = false;
}

void Logger::shutdown()
{
    LoggerState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // No closing line when the file never opened; Closed is set either way, so no later message
    // opens it.
    if (s.file) {
        s.file->write(s.prefix.toLatin1() + "*** Logger shutdown ***\n");
        s.file->close();
        s.file.reset();
    }
    s.fileState = FileState::Closed;
}

QString Detail::formatLogLine(const LogLineParts& p)
{
    // For example "[4321] [14:05:09] [main] [wrn] [lib.kernel] disk slow\n"; critical and fatal
    // lines add "[file.cpp:42 func] " before the message.
    QString line = p.prefix;
    line += QLatin1Char('[') + p.time + QStringLiteral("] ");
    line += QLatin1Char('[') + p.thread + QStringLiteral("] ");
    switch (p.type) {
    case QtDebugMsg: line += QStringLiteral("[dbg] ["); break;
    case QtWarningMsg: line += QStringLiteral("[wrn] ["); break;
    case QtCriticalMsg: line += QStringLiteral("[crt] ["); break;
    case QtFatalMsg: line += QStringLiteral("[fatal] ["); break;
    case QtInfoMsg: line += QStringLiteral("[inf] ["); break;
    // An unknown type shows its number, as in "[#7] [".
    default: line += QStringLiteral("[#%1] [").arg(int(p.type)); break;
    }
    // A null category gives empty brackets, "[] ".
    line += QString::fromUtf8(p.category ? p.category : "") + QStringLiteral("] ");
    if ((p.type == QtCriticalMsg || p.type == QtFatalMsg) && (p.file || p.function)) {
        line += QLatin1Char('[');
        if (p.file)
            line += QString::fromUtf8(p.file) + QLatin1Char(':') + QString::number(p.line);
        if (p.file && p.function)
            line += QLatin1Char(' ');
        if (p.function)
            line += QString::fromUtf8(p.function);
        line += QStringLiteral("] ");
    }
    line += p.message;
    // A message that already ends in a newline gets no second one.
    if (!line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    return line;
}

bool Detail::logFileTooOld(std::chrono::system_clock::time_point lastModified,
                           std::chrono::system_clock::time_point now)
{
    // Strictly more than 24 hours: a file modified exactly 24 hours ago is still appended to.
    return now - lastModified > std::chrono::hours(24);
}

} // namespace Norvo
