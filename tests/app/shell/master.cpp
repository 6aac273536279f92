/*
 * Starts other processes for the shell tests in two ways. runProgram spawns a program with its
 * standard output piped back, reads until end of file or a deadline, and then reaps the child.
 * Master sets up this process's broker with a shorter semaphore wait and its log in `dir`, then
 * starts the filter application with the bridge base and two log paths as its arguments. Messages
 * that answer no request go into a queue: the broker callback fills it under mutex_ and wakes
 * waiters through arrived_, and unsolicited() drains it. request waits for a reply, post does not.
 */
#include "master.h"

#include "bridge/config.h"
#include "bridge/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace Norvo::AppTest {

RunResult runProgram(const std::string& path, const std::vector<std::string>& args,
                     std::chrono::milliseconds limit)
{
    int fds[2];
    // O_CLOEXEC keeps the read end out of the child; the dup2 to standard output gives the child a
    // descriptor without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The strings live in `path` and `args` until posix_spawn returns; argv ends with the nullptr
    // that exec-style calls need.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // `environ` hands over this process's whole environment, so variables the test set reach the
    // child.
    const int err = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        // posix_spawn returns the error number instead of setting errno, so strerror takes `err`.
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(err));
    }
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // At the deadline the child is killed and reading stops; output read so far stays in the
        // result.
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A poll timeout or interruption (<= 0) loops back to recompute the time left, which then
        // reaches the kill branch.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        // Zero means every writer has closed (normally the child exited); a read error also ends
        // the loop.
        if (n <= 0)
            break;
        result.out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    // Retries only on EINTR so the child is reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its code, a signal gives 128 plus its number; e.g. the SIGKILL (9) sent
    // at the deadline gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

Master::Master(const std::string& app, const std::string& dir) : dir_(dir)
{
    // Failures show within seconds instead of the protocol's minute.
    VRPC::bridgeTimeouts().semaphoreWait = std::chrono::seconds(10);
    VRPC::setLogSide('M');
    VRPC::setLogPaths(dir + "/master.log", "");
    const std::string base = dir + "/bridge";
    // The callback can run on a thread other than the test's, so the queue is touched only under
    // mutex_ and waiters are woken by notify_all.
    VRPC::createBroker(base, true, [this](VRPC::Message& msg) {
        std::lock_guard<std::mutex> lock(mutex_);
        unsolicited_.push_back(std::move(msg));
        arrived_.notify_all();
    });
    // The child's three arguments are the bridge base path, the bridge log and the application
    // log, all inside `dir`.
    child_ = Platform::ChildProcess::start(app, {base, bridgeLog(), appLog()});
    VRPC::brokerHandle()->p->setPeerProcess(child_.pid());
}

Master::~Master()
{
    VRPC::destroyBroker(VRPC::brokerHandle());
    if (child_.running())
        child_.terminate(std::chrono::seconds(2));
}

VRPC::Message Master::request(int32_t type, const std::vector<char>& payload, int seconds)
{
    VRPC::Message reply;
    // Id 0; when no reply comes within `seconds`, `reply` is returned as default-constructed.
    VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, payload.data(),
                            static_cast<int32_t>(payload.size()), &reply, seconds);
    return reply;
}

VRPC::Message Master::request(int32_t type, const std::string& payload, int seconds)
{
    return request(type, std::vector<char>(payload.begin(), payload.end()), seconds);
}

void Master::post(int32_t type, const std::vector<char>& payload)
{
    VRPC::send_message_async(VRPC::brokerHandle(), type, 0, payload.data(), static_cast<int32_t>(payload.size()));
}

std::optional<VRPC::Message> Master::unsolicited(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // With the predicate, a spurious wake-up does not count; false comes only when `limit` passes
    // with the queue still empty.
    if (!arrived_.wait_for(lock, limit, [this] { return !unsolicited_.empty(); }))
        return std::nullopt;
    VRPC::Message msg = std::move(unsolicited_.front());
    unsolicited_.pop_front();
    return msg;
}

bool waitGone(int64_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Checks every 10 ms; a process already gone yields true even when the limit has passed.
    while (Platform::processAlive(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace Norvo::AppTest
