#include "startup.h"

#include "app/shell/application.h"
#include "app/shell/dialog_handover.h"
#include "app/shell/dispatcher.h"
#include "app/shell/render_threads.h"
#include "app/shell/style_setup.h"
#include "app/shell/system_description.h"
#include "bridge/broker.h"
#include "bridge/log.h"
#include "kernel/jobs_pool.h"
#include "kernel/product.h"
#include "kernel/locations.h"
#include "kernel/logger.h"
#include "platform/alert.h"
#include "platform/process.h"
#include "platform/system_log.h"

#include <QEventLoop>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace Norvo {
namespace {

using namespace std::chrono_literals;

// How long shut-down waits for render threads that still draw.
constexpr auto kRenderDrainLimit = 10s;
// How often the main loop looks for its master where the system cannot
// watch a process.
constexpr auto kMasterCheckInterval = 1s;

std::mutex g_appMutex; // guards g_app against the alert handler's threads
NorvoApplication* g_app = nullptr;

// ---- early options -------------------------------------------------------------

bool takeOption(int& argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) != 0)
            continue;
        char* found = argv[i];
        for (int j = i; j < argc - 1; ++j)
            argv[j] = argv[j + 1];
        argv[argc - 1] = found;
        --argc;
        return true;
    }
    return false;
}

void putLine(const std::string& line) { std::puts(line.c_str()); }

void printLocations()
{
    for (int kind = 0; kind < Locations::kindCount; ++kind) {
        const std::string name = Locations::kindName(kind);
        QStringList dirs;
        try {
            dirs = Locations::dirs(kind);
        } catch (const std::exception&) {
            dirs.clear();
        }
        if (dirs.size() == 1) {
            putLine(fmt::format("Dir::{:s} = {:s}", name, dirs.front().toStdString()));
            continue;
        }
        putLine(fmt::format("Dir::{:s} = [", name));
        for (const QString& dir : dirs)
            putLine(fmt::format("  {:s}", dir.toStdString()));
        putLine("]");
    }
}

void printQtPaths()
{
    struct Location {
        const char* name;
        QLibraryInfo::LibraryLocation location;
    };
    static const Location kLocations[] = {
        {"PrefixPath", QLibraryInfo::PrefixPath},
        {"DocumentationPath", QLibraryInfo::DocumentationPath},
        {"HeadersPath", QLibraryInfo::HeadersPath},
        {"LibrariesPath", QLibraryInfo::LibrariesPath},
        {"LibraryExecutablesPath", QLibraryInfo::LibraryExecutablesPath},
        {"BinariesPath", QLibraryInfo::BinariesPath},
        {"PluginsPath", QLibraryInfo::PluginsPath},
        {"ImportsPath", QLibraryInfo::ImportsPath},
        {"Qml2ImportsPath", QLibraryInfo::Qml2ImportsPath},
        {"ArchDataPath", QLibraryInfo::ArchDataPath},
        {"DataPath", QLibraryInfo::DataPath},
        {"TranslationsPath", QLibraryInfo::TranslationsPath},
        {"ExamplesPath", QLibraryInfo::ExamplesPath},
        {"TestsPath", QLibraryInfo::TestsPath},
        {"SettingsPath", QLibraryInfo::SettingsPath},
    };
    putLine("QLibraryInfo paths:");
    for (const Location& l : kLocations)
        putLine(fmt::format("{:s} => {:s}", l.name, QLibraryInfo::location(l.location).toUtf8().toStdString()));
}

// ---- alerts --------------------------------------------------------------------------

void showAlertBox(const QString& title, const QString& text)
{
    // Not modal: the main loop must go on while the box is up.
    auto* box = new QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

// Bridge errors reach the user as a box on the main thread; the reporting
// thread never waits for it.
void installAlertHandler()
{
    Platform::setAlertHandler([](const std::string& title, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
        std::lock_guard<std::mutex> lock(g_appMutex);
        if (!g_app) {
            Platform::systemLog(Platform::SystemLogLevel::Error, title + ": " + text);
            return;
        }
        QMetaObject::invokeMethod(
            g_app,
            [t = QString::fromStdString(title), x = QString::fromStdString(text)] { showAlertBox(t, x); },
            Qt::QueuedConnection);
    });
}

// ---- main loop and shut-down ------------------------------------------------------

bool masterAlive() { return Platform::processAlive(static_cast<int64_t>(VRPC::masterPid())); }

QEventLoop* g_mainLoop = nullptr; // used on the main thread only

// The master's process as a descriptor that turns readable when it ends;
// -1 when there is none.
int watchProcess(uint64_t pid)
{
    if (pid == 0 || pid > uint64_t(std::numeric_limits<pid_t>::max()))
        return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
}

// The main loop sleeps in Qt's event loop until something needs it: calls
// queued to the GUI thread (message boxes, work on the GUI thread), a dialog
// request, the bridge's shut-down, a new master process id and the master's
// end each wake it at once, so an idle application takes no time at all.
void mainLoop()
{
    QEventLoop loop;
    g_mainLoop = &loop;
    VRPC::setShutdownListener(&wakeMainLoop);
    while (!VRPC::bridgeShutdown() && masterAlive()) {
        runPendingDialog();
        const uint64_t master = VRPC::masterPid();
        const int watch = watchProcess(master);
        std::unique_ptr<QSocketNotifier> masterEnd;
        QTimer masterCheck; // only where the master cannot be watched
        if (watch >= 0) {
            masterEnd = std::make_unique<QSocketNotifier>(watch, QSocketNotifier::Read);
            QObject::connect(masterEnd.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        } else {
            QObject::connect(&masterCheck, &QTimer::timeout, &loop, [&loop] {
                if (!masterAlive())
                    loop.quit();
            });
            masterCheck.start(kMasterCheckInterval);
        }
        // A wake between the checks above and exec() is not lost: it is
        // queued and quits the loop as soon as it runs.
        if (!VRPC::bridgeShutdown() && master == VRPC::masterPid() && !dialogRequested())
            loop.exec();
        masterEnd.reset();
        if (watch >= 0)
            ::close(watch);
    }
    VRPC::setShutdownListener({});
    g_mainLoop = nullptr;
}

// Runs `fn` on a helper thread while this (the GUI) thread keeps serving
// queued calls, so a thread that `fn` waits for cannot hang on the GUI thread.
void runServingGui(const std::function<void()>& fn)
{
    std::atomic<bool> done{false};
    std::thread helper;
    try {
        helper = std::thread([&] {
            fn();
            done.store(true);
        });
    } catch (const std::system_error&) {
        fn();
        return;
    }
    while (!done.load()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    helper.join();
}

void stopBridge()
{
    VRPC::BrokerBase* broker = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(VRPC::brokerMutex());
        if (VRPC::BrokerHandle* h = VRPC::brokerHandle())
            broker = h->p;
    }
    if (broker)
        runServingGui([broker] { broker->stop(); });
}

int shutDown()
{
    // No request is taken after the stop, so no render thread starts, and
    // no drawing can be answered any more: what still draws is cancelled.
    stopBridge();
    RenderThreads::cancelAll();
    if (!RenderThreads::waitAll(kRenderDrainLimit, [] { QCoreApplication::processEvents(); })) {
        // A render thread still runs inside the broker or the worker pool:
        // tearing them down under it would crash. End without clean-up.
        VRPC::warnLog("[VMain] %d render threads still running at exit\n", RenderThreads::running());
        std::fflush(nullptr);
        std::_Exit(ExitOk);
    }
    VRPC::destroyBroker(VRPC::brokerHandle());
    destroyApplication();
    VRPC::traceLog("[VMain] Finish\n");
    return ExitOk;
}

} // namespace

void wakeMainLoop()
{
    std::lock_guard<std::mutex> lock(g_appMutex);
    if (!g_app)
        return;
    QMetaObject::invokeMethod(
        g_app,
        [] {
            if (g_mainLoop)
                g_mainLoop->quit();
        },
        Qt::QueuedConnection);
}

bool handleEarlyOptions(int& argc, char** argv)
{
    takeOption(argc, argv, "--console");
    if (takeOption(argc, argv, "--version")) {
        putLine(productFullVersion().toStdString());
        return true;
    }
    if (takeOption(argc, argv, "--locations")) {
        printLocations();
        return true;
    }
    if (takeOption(argc, argv, "--qt")) {
        printQtPaths();
        return true;
    }
    return false;
}

void createApplication()
{
    if (application())
        return;
    Logger::init();
    NorvoApplication::setTranslationBaseName("inkline_for_ae");
    // A render node has no display: draw offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 0;
    auto* app = new NorvoApplication(argc, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_appMutex);
        g_app = app;
    }
    installAlertHandler();
    QCoreApplication::processEvents();
    setUpApplicationStyle(app);
}

void destroyApplication()
{
    NorvoApplication* app;
    {
        std::lock_guard<std::mutex> lock(g_appMutex);
        app = g_app;
        g_app = nullptr;
    }
    if (!app)
        return;
    Platform::setAlertHandler({});
    // Boxes still open (alerts) go with the application object.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    releaseApplicationStyle();
    delete app;
}

NorvoApplication* application()
{
    std::lock_guard<std::mutex> lock(g_appMutex);
    return g_app;
}

// Every frame allocates and frees planes of the same sizes. By default the
// C library hands large blocks back to the system at once and takes them
// again for the next frame, paying a page fault for every page of every
// plane (a fifth of the frame time at 1920x1080). A render process keeps
// its freed frame memory for the next frame instead: blocks below the
// largest fixed threshold come from the heap, and the heap is not trimmed.
static void keepFrameMemory()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

int runFilterApplication(int argc, char** argv, const FilterStyle& style)
{
    if (handleEarlyOptions(argc, argv))
        return ExitOk;
    setFilterStyle(style);
    if (argc < 4) {
        createApplication();
        destroyApplication();
        return ExitTooFewArguments;
    }

    keepFrameMemory();

    // Kept for the whole run.
    static const std::string baseName = argv[1];
    static const std::string bridgeLog = argv[2];
    static const std::string appLog = argv[3];

    VRPC::setLogPaths(bridgeLog, appLog);
    Logger::setLogFilePath(appLog);
    Logger::init();
    VRPC::traceLog("System info:\n\t%s\n", systemDescription(Platform::machineFacts()).c_str());
    VRPC::traceLog("[VMain] Start\n");

    // The bridge opens first, its messages held until the application can
    // answer them: what the master readied for its frames gets ready on this
    // side while the application and the workers start.
    VRPC::BrokerHandle* bridge;
    try {
        bridge = VRPC::createBroker(baseName, false, vrpc_dispatcher, true);
    } catch (const std::exception& e) {
        VRPC::warnLog("[VMain] bridge \"%s\" not opened: %s\n", baseName.c_str(), e.what());
        createApplication();
        qCCritical(lcKernel, "Bridge \"%s\" not opened: %s", baseName.c_str(), e.what());
        destroyApplication();
        return ExitBridgeFailed;
    }

    createApplication();
    // The workers are ready before the first request: the first frame
    // costs what any later one does.
    JobsPool::start();
    VRPC::takeMessages(bridge);

    mainLoop();
    return shutDown();
}

} // namespace Norvo
