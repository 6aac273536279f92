/*
 * Wraps the futex system call for a timed wait and a wake on a 32-bit word, using the shared form
 * so that threads in other processes count.
 */
#include "futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Norvo::Platform {

void futexWait(const uint32_t* word, uint32_t expected, std::chrono::nanoseconds timeout)
{
    // A zero or negative timeout returns at once, without entering the kernel.
    if (timeout <= std::chrono::nanoseconds::zero())
        return;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    // The remainder below one second; for example, 1.5 s gives tv_sec 1 and tv_nsec 500000000.
    ts.tv_nsec = static_cast<long>((timeout - secs).count());
    ::syscall(SYS_futex, word, FUTEX_WAIT, expected, &ts, nullptr, 0);
}

void futexWake(const uint32_t* word, int count)
{
    ::syscall(SYS_futex, word, FUTEX_WAKE, count, nullptr, nullptr, 0);
}

} // namespace Norvo::Platform
