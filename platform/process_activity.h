#pragma once
// Whether another process works, look by look. Processor time alone cannot
// tell a starved process from an idle one: on a busy machine a process at
// low priority that works all the time gets little of it. What tells them
// apart is what a thread does once it gets a processor. One at work keeps it
// until the scheduler takes it away (a whole slice of the scheduler's,
// milliseconds, then a switch it did not ask for), slice after slice; its
// waits on a run queue are work held up. One that only looks at something
// (an idle loop's wake, a timer) gives it back by itself after microseconds;
// a busy machine makes it wait for a processor at every wake, and those
// waits are not work.
//
// A thread that waits in the kernel (disk sleep) gets no slice while it
// waits. One that waits on a slow disk comes back now and then with what
// it asked for, runs a little and waits again: a wait that ends is work
// when it brought the thread something, that is when the bytes its reads
// or writes moved, as the kernel counts them, or the pages brought in from
// a file for it (its major faults), grew from the last look before the
// wait was first seen to the look that finds the thread back. A disk read
// counts its bytes when the thread asks for them, before it waits; a call
// counts its bytes as it returns, a page as it is in; the calls themselves
// bring nothing. A wait for a page, in a fault (a mapped file's page that a
// share brings in shows so: asleep, and the fault counted as minor once the
// page is in), brings it the page once the fault is done. A read or write of
// a file is one wait until it returns, whether the thread sleeps in it (a
// network or FUSE share's answer shows so) or waits for a disk, and whatever
// it runs meanwhile (it copies each page as it comes): on a share, where no
// disk counts its bytes, only its return tells what it brought. Such a wait,
// and the wait for a processor to go on with what it brought, are counted
// from the look that first found the thread waiting to the one that finds
// it back, less the time the thread ran meanwhile and, for a thread at
// work, its waits for a processor, which count on their own; a thread back
// from one is held up until it has had a processor, and at work on what it
// was brought until it gives a processor back, so that its waits for one
// meanwhile count too, however long a busy machine makes them. A wait that
// begins and ends between two looks is not seen, nor counted: a thread that
// gave a processor back since the last look and wants one again, and that
// was brought meanwhile bytes it asked a disk for or pages of a file, waited
// for them, and is at work on them all the same. The kernel also ends
// waits that bring nothing: on a timer (a write held back while a dead
// server keeps the dirty pages, a memory limit's penalty, a driver that
// polls), or from outside (a frozen group's thaw). Those count as nothing,
// as does a wait that never ends (a hung mount). While the process is
// stopped, frozen or held by a debugger, no wait is followed: one in
// progress then counts as nothing.
//
// A thread at the lowest priority loses its processor to any thread woken
// beside it, so on a machine busy with many programs its slices may be cut
// to microseconds, and one at work shows no working slice at all. Such a
// thread still wants a processor all the time: from one look to the next it
// stayed runnable, lost the processor and gave none back. While it does, its
// work may be held up; its waits are not counted as work, since an idle
// loop's wake on such a machine can be cut short too, now and then.
//
// A single slice taken away proves little: a wake whose caches are cold,
// or whose virtual processor the host took away meanwhile, can last
// milliseconds and meet the scheduler's tick. A thread counts as at work
// while the scheduler took working slices from it at two of the last four
// looks that found it had been on a processor; a thread at work may also
// give a processor back now and then, as it waits for a disk or another
// thread.

#include "platform/process.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace Norvo::Platform {

class ActivityWatch {
public:
    using Clock = std::chrono::steady_clock;

    // `ioFile` names the file of a thread's /proc folder that holds its
    // counts of reads and writes ("io"); a kernel built without them, or a
    // sandbox, has none.
    explicit ActivityWatch(std::string ioFile = "io") : ioFile_(std::move(ioFile)) {}

    struct Look {
        // The process's state and processor time (processStatus). Unknown
        // also when its threads could not be read: nothing else is set then,
        // and the next look counts from the last one that read them.
        ProcessStatus status;
        // How long its threads worked since the last look: the time they
        // ran, for a thread at work the time it waited on a run queue too,
        // as the kernel has counted it so far, and the waits in the kernel
        // that ended and brought them something; and the processor time of
        // threads that ended meanwhile. Nothing at the first look.
        std::chrono::nanoseconds demand{0};
        // Of that, the waits in the kernel: work that used no processor.
        std::chrono::nanoseconds inKernel{0};
        // Some thread of it was put on a processor since the last look, or a
        // thread came or went: it ran meanwhile. False at the first look.
        bool ran = false;
        // The time since the last look; nothing at the first.
        std::optional<Clock::duration> sinceLast;
    };

    // Looks at `pid`. A look at another process than the last one is a
    // first look. Its threads are read (a few hundred microseconds for the
    // filter application's) only when the last look that read them is at
    // least `threadsEvery` ago; a look in between has the process's status
    // only, no demand, and `ran` false: the next look that reads the
    // threads counts what happened meanwhile.
    Look look(int64_t pid, Clock::duration threadsEvery = Clock::duration::zero());

    // Starts the watch on the process last looked at afresh from that look,
    // as its caller judges what happened before it no more (a long while
    // went by without a look, a debugger held it): a wait in the kernel in
    // progress counts from that look on, and only what it brings from then.
    void startAfresh();

    // Whether the work of the process last looked at may be held up, as the
    // last look that read its threads found them: some thread of it is on a
    // processor that it got since the look before (after a wait for it that
    // a busy machine may have made long) and has not given back, so what it
    // does with it is yet to be seen; or some thread of it has wanted a
    // processor since the look before and still does, and the scheduler
    // took a working slice from it when it last had one (or cut
    // its slices short while it wanted one throughout), or it came back from
    // a wait in the kernel that brought it something and has not run since,
    // or it has had none since `since` (none that the watch saw). That
    // thread may be the one to work, woken for it (a request, a hand-over)
    // and left without a processor by a busy machine; the kernel counts
    // none of its wait yet.
    bool heldUp(Clock::time_point since) const;

    // The least time a thread keeps a processor, on average over its slices,
    // when the scheduler takes it away, for the slice to show work: below
    // the shortest slice the scheduler gives (0.75 ms on one processor, more
    // on more), above what a look at something takes (microseconds).
    static constexpr std::chrono::microseconds kWorkingSlice{500};

private:
    // What the kernel counts of a thread.
    struct Counts {
        std::chrono::nanoseconds ran{0};
        std::chrono::nanoseconds waited{0};
        uint64_t slices = 0;
        uint64_t yielded = 0;   // switches it asked for (a sleep, a wait)
        uint64_t preempted = 0; // switches it did not ask for
    };
    // What a thread's waits have brought it, as the kernel counts it: the
    // bytes its reads and writes moved (unknown where the kernel does not
    // tell), and the pages brought in from a file for it.
    struct Brought {
        std::optional<uint64_t> bytes;
        // Of those, the bytes it asked a disk for.
        std::optional<uint64_t> asked;
        uint64_t pages = 0;
        // Its faults of any kind: each one that a wait in a fault was for
        // brings the thread its page.
        uint64_t faults = 0;
    };
    struct Thread {
        char state = 0;
        Counts counts;
        // The counts at the look that last found it had left a processor.
        Counts switched;
        // The last looks that found it had left a processor (up to four),
        // the latest in the lowest bit: whether the scheduler took a working
        // slice from it since the one before.
        uint8_t taken = 0;
        uint8_t switches = 0;
        // At the look that last found it had left a processor: it was
        // runnable at that look and the one before, and lost a processor
        // meanwhile without giving one back.
        bool cut = false;
        // The look that saw it had been on a processor last; the earliest
        // time when none did.
        Clock::time_point ranAt = Clock::time_point::min();
        // Runnable at this look and the one before (or new since).
        bool waiting = false;
        // On a processor at this look: it got one since the look before and
        // has not given it back, nor had it taken away, yet.
        bool onProcessor = false;
        // What its waits have brought it so far.
        Brought brought;
        // Asleep or waiting for a disk in a read or write of a file; or, at
        // a look that cannot tell, runnable in one that it was found in and
        // that has brought nothing since.
        bool inFileCall = false;
        // Asleep or waiting for a disk in a fault, at this look.
        bool inFault = false;
        // The wait followed began in a fault: any fault since ends it.
        bool waitInFault = false;
        // The look that first found it waiting in the kernel (disk sleep, or
        // in a read or write of a file) since it last ran; kept once it is
        // runnable again, until it runs, and while it is in the same call.
        std::optional<Clock::time_point> inKernelSince;
        // What its waits had brought at the look before that one.
        Brought broughtBefore;
        // The time it ran, and waited for a processor at work, while in the
        // call it is waiting in: that time counts on its own.
        std::chrono::nanoseconds ranInWait{0};
        // Back from a wait in the kernel that brought it something, it has
        // given no processor back since: it is at work on what it was
        // brought, however little of a processor a busy machine leaves it.
        bool onWhatItWasBrought = false;

        // Whether the wait it is in or back from has brought it something
        // so far.
        bool waitBrought() const { return inKernelSince && grew(broughtBefore, brought, waitInFault); }

        // Its waits on a run queue are work; a thread yet to get its first
        // processor was just made to do something.
        bool atWork() const
        {
            return std::bitset<4>(taken).count() >= 2 || counts.slices == 0 || onWhatItWasBrought;
        }
        // Its work may be what it waits for: it is at work, or its last
        // slices were cut short, or the scheduler took its last slice and it
        // gave back at most one of those before (it may have just begun to
        // work; an idle loop gives back all).
        bool mayWork() const
        {
            const auto gaveBack = switches - static_cast<int>(std::bitset<4>(taken).count());
            return atWork() || cut || ((taken & 1) != 0 && gaveBack <= 1);
        }
    };
    using Threads = std::unordered_map<uint64_t, Thread>;

    // Whether a thread's waits brought it something from `before` to `now`:
    // its bytes, known both times, or its pages grew, or for a wait in a
    // fault its faults.
    static bool grew(const Brought& before, const Brought& now, bool inFault)
    {
        return (before.bytes && now.bytes && *now.bytes != *before.bytes) || now.pages != before.pages ||
               (inFault && now.faults != before.faults);
    }
    // Whether a thread was brought something from the files it reads from
    // `before` to `now`: a disk's bytes it asked for, known both times, or
    // pages brought in from a file. What a pipe, a socket or a file's cached
    // pages bring it is not counted here: an idle loop is woken so too.
    static bool broughtFromFiles(const Brought& before, const Brought& now)
    {
        return (before.asked && now.asked && *now.asked != *before.asked) || now.pages != before.pages;
    }
    // Whether the scheduler took a working slice from a thread that did `now`
    // since `before`.
    static bool workingSliceTaken(const Counts& before, const Counts& now);
    // Reads every thread of `pid` into `threads`; false when they could not
    // be read (other than because the process or a thread is gone).
    bool readThreads(int64_t pid, Threads& threads) const;

    const std::string ioFile_;
    int64_t pid_ = 0;
    Threads threads_;
    Clock::time_point lastAt_{};
    // Since the first look: the process's processor time then, the time its
    // live threads have run since, and the most that the process's time has
    // grown beyond that and the two clock ticks its count may lag, counted
    // as the work of threads that ended.
    std::chrono::nanoseconds processTimeAtFirst_{0};
    std::chrono::nanoseconds threadTime_{0};
    std::chrono::nanoseconds endedTime_{0};
};

} // namespace Norvo::Platform
