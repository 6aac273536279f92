// Runs the logger in a process of its own, the way the filter application
// starts it. Usage: logger_probe <mode> [log path]
//   modes: lines    a debug, an info, a warning and a critical line of
//                   "lib.kernel" and an info line of "qt.probe"
//          threads  8 threads writing 2000 warning lines each
//          exit     threads that never stop logging while main returns
// Without a log path the logger picks its default file. With PROBE_STDERR
// set, standard error goes to that file.

#include "kernel/logger.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 99;
    if (const char* err = std::getenv("PROBE_STDERR"))
        if (!std::freopen(err, "w", stderr))
            return 98;
    const std::string mode = argv[1];
    if (argc > 2)
        Norvo::Logger::setLogFilePath(argv[2]);
    Norvo::Logger::init();

    if (mode == "lines") {
        static QLoggingCategory qtProbe("qt.probe");
        qCDebug(Norvo::lcKernel) << "debug line";
        qCInfo(Norvo::lcKernel) << "info line";
        qCWarning(Norvo::lcKernel) << "warning line";
        qCCritical(Norvo::lcKernel) << "critical line";
        qCInfo(qtProbe) << "qt info line";
        return 0;
    }
    if (mode == "threads") {
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([t] {
                for (int n = 0; n < 2000; ++n)
                    qCWarning(Norvo::lcKernel, "t%d n%d %s", t, n, "0123456789abcdefghijklmnopqrstuvwxyz");
            });
        for (auto& th : threads)
            th.join();
        return 0;
    }
    if (mode == "exit") {
        // A category that outlives the exit, like the engines' own.
        auto* cat = new QLoggingCategory("lib.exit");
        for (int t = 0; t < 4; ++t)
            std::thread([cat, t] {
                for (long n = 0;; ++n)
                    qCWarning((*cat), "t%d n%ld still logging", t, n);
            }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        qCWarning(Norvo::lcKernel) << "main returns";
        return 0;
    }
    return 97;
}
