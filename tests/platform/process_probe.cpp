// A child for the process tests. Modes:
//   report <file>   write the environment, the open descriptors, the blocked
//                   and the ignored signals to <file>, then exit 0
//   ignore-term <f> ignore SIGTERM, then create <f> and wait to be killed
//   handle-term <f> end with status 7 from a SIGTERM handler; create <f>
//                   once it is in place and wait for the signal
//   exit <code>     exit at once with <code>
//   sleep           wait to be signalled
//   spin            work until killed
//   ticking         wait to be signalled while a thread wakes every
//                   millisecond and does nothing
//   watching        wait to be signalled while a thread wakes every 5 ms
//                   and reads a file of /proc
//   stuck           wait in the kernel until killed
//   pipe-reads      until killed: wait in reads of a pipe that another
//                   thread writes a byte to every 20 ms
//   empty-waits     until killed: wait 20 ms in the kernel for a child to
//                   end, over and over, bringing nothing
//   disk-reads <f> [ms]  until killed: read the slow disk's file <f> a
//                   block at a time, each read waiting in the kernel for the
//                   disk, and work [ms] (1) of processor time after each
//   share-reads <f> calls|pages  until killed: read the slow share's file
//                   <f> with read calls of 4 MiB, or by touching the pages
//                   of a mapping of it
//   short-threads   work until killed, in pieces of 10 ms of processor
//                   time, each on a thread of its own that ends with it
//   main-ends <f>   end the main thread alone, another thread living on;
//                   create <f> first
//   bursts <n> <ms> start <n> threads and wait; at a SIGUSR1, each works
//                   <ms> of processor time once, then all wait again

#include "tests/support/hung.h"
#include "tests/support/short_threads.h"
#include "tests/support/slow_share.h"
#include "tests/support/starved.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "report" && argc > 2) {
        // Descriptors first, before this program opens any of its own.
        std::string fds;
        if (DIR* d = ::opendir("/proc/self/fd")) {
            const int own = ::dirfd(d);
            while (dirent* entry = ::readdir(d)) {
                if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                    continue;
                fds += std::string("fd ") + entry->d_name + "\n";
            }
            ::closedir(d);
        }
        std::ofstream out(argv[2]);
        out << fds;
        for (char** e = environ; *e; ++e)
            out << "env " << *e << "\n";
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
                out << line << "\n";
        return 0;
    }
    if (mode == "ignore-term" && argc > 2) {
        std::signal(SIGTERM, SIG_IGN);
        std::ofstream(argv[2]) << "ready\n";
        for (;;)
            ::pause();
    }
    if (mode == "handle-term" && argc > 2) {
        // SIGTERM is held back until the wait, which lets it in: it cannot
        // come between the file and the wait. (Under ThreadSanitizer a signal
        // that came before pause() was kept for the next intercepted call,
        // and pause() waited for another.)
        sigset_t term, none;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigemptyset(&none);
        ::sigprocmask(SIG_BLOCK, &term, nullptr);
        std::signal(SIGTERM, [](int) { ::_exit(7); });
        std::ofstream(argv[2]) << "ready\n";
        for (;;)
            ::sigsuspend(&none);
    }
    if (mode == "exit" && argc > 2)
        return std::atoi(argv[2]);
    if (mode == "main-ends" && argc > 2) {
        pthread_t other;
        ::pthread_create(&other, nullptr, [](void*) -> void* {
            for (;;)
                ::pause();
        }, nullptr);
        std::ofstream(argv[2]) << "ready\n";
        ::pthread_exit(nullptr);
    }
    if (mode == "spin") {
        for (;;)
            Norvo::Test::workFor(std::chrono::hours(1));
    }
    if (mode == "sleep" || mode == "ticking" || mode == "watching") {
        if (mode == "ticking")
            Norvo::Test::startIdleLoop(std::chrono::milliseconds(1));
        if (mode == "watching")
            Norvo::Test::startWatchLoop(std::chrono::milliseconds(5));
        for (;;)
            ::pause();
    }
    if (mode == "short-threads")
        Norvo::Test::workOnShortThreads(std::chrono::steady_clock::time_point::max(), std::chrono::milliseconds(10));
    if (mode == "stuck") {
        for (;;)
            Norvo::Test::waitInTheKernel();
    }
    if (mode == "pipe-reads") {
        int ends[2];
        if (::pipe(ends) != 0)
            return 6;
        std::thread([writer = ends[1]] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (::write(writer, "x", 1) != 1)
                    std::_Exit(6);
            }
        }).detach();
        for (char byte; ::read(ends[0], &byte, 1) == 1;) {
        }
        return 6;
    }
    if (mode == "empty-waits") {
        for (;;)
            Norvo::Test::waitInTheKernelFor(std::chrono::milliseconds(20));
    }
    if (mode == "disk-reads" && argc > 2) { // at work, waiting on a slow disk
        const std::chrono::milliseconds work(argc > 3 ? std::atoi(argv[3]) : 1);
        Norvo::Test::readTheDisk(argv[2], std::chrono::steady_clock::time_point::max(), work);
        return 0;
    }
    if (mode == "bursts" && argc > 3) {
        const int threads = std::atoi(argv[2]);
        const std::chrono::milliseconds work(std::atoi(argv[3]));
        sigset_t start;
        ::sigemptyset(&start);
        ::sigaddset(&start, SIGUSR1);
        ::pthread_sigmask(SIG_BLOCK, &start, nullptr); // for every thread: the main one takes it
        std::mutex m;
        std::condition_variable changed;
        bool go = false;
        for (int i = 0; i < threads; ++i)
            std::thread([&] {
                std::unique_lock<std::mutex> lock(m);
                changed.wait(lock, [&] { return go; });
                lock.unlock();
                Norvo::Test::workForProcessorTime(work);
                for (;;)
                    ::pause();
            }).detach();
        int signal = 0;
        ::sigwait(&start, &signal);
        {
            std::lock_guard<std::mutex> lock(m);
            go = true;
        }
        changed.notify_all();
        for (;;)
            ::pause();
    }
    if (mode == "share-reads" && argc > 3) {
        Norvo::Test::readTheShare(argv[2],
                                  std::string(argv[3]) == "pages" ? Norvo::Test::ShareReads::MappedPages
                                                                  : Norvo::Test::ShareReads::Calls,
                                  std::chrono::steady_clock::time_point::max());
        return 0;
    }
    return 2;
}
