#include "connection.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/pump.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace Norvo::Master {
namespace {

struct ConnectionState {
    PluginIdentity identity{"com.norvo.linecastclassic.bundle", "LinecastClassicMain"};
    ConnectionFolder folder;
    std::optional<Platform::ChildProcess> thunkChild;
    bool tried = false;
    bool connected = false;
    bool childEnded = false;
    std::string failure;                           // why the last attempt failed
    std::chrono::steady_clock::time_point failedAt; // when it did
    int64_t expectedFrameBytes = 0; // the bridge is readied for these at connect
};

ConnectionState& state()
{
    static ConnectionState s;
    return s;
}

// Closes the connection when the plug-in's static objects are destroyed at
// process exit or unload. Created at the first connect, after the mutexes and
// the bridge's own state, so it goes before them.
struct ExitHolder {
    ~ExitHolder() { closeConnection(); }
};

void holdExit()
{
    static ExitHolder holder;
    (void)holder;
}

// Whether the child of a made connection has ended: the started child is
// gone, or, when the handshake named another process, that one is.
bool childGone()
{
    if (auto& child = state().thunkChild)
        return !child->running();
    const VRPC::BrokerHandle* h = VRPC::brokerHandle();
    const int64_t peer = h && h->p ? h->p->peerProcess() : 0;
    return peer <= 0 || !Platform::processAlive(peer);
}

// After the connection's files could not be made: when the folder they go
// in has no room for them, says so in the user's terms.
void throwWhenNoRoom()
{
    const std::string parent = sharedFolderParent([](const char* var) { return std::getenv(var); });
    struct statvfs fs{};
    const uint64_t needed = 2 * uint64_t(VRPC::kPumpFileSize);
    if (::statvfs(parent.empty() ? "." : parent.c_str(), &fs) == 0 && uint64_t(fs.f_bavail) * fs.f_frsize < needed)
        throw std::runtime_error("no space left for the connection's files in " + parent + " (they take " +
                                 std::to_string(needed / 1000000) + " MB)");
}

// Whether the bridge of a made connection is gone or stopped.
bool bridgeDown()
{
    const VRPC::BrokerHandle* h = VRPC::brokerHandle();
    return !h || !h->p || VRPC::bridgeShutdown();
}

// The user's words for a started child that did not answer its handshake.
std::string startFailure(VRPC::SendEnd end, int32_t replyType)
{
    switch (end) {
    case VRPC::SendEnd::Replied:
        return "the filter application answered its start with message " + std::to_string(replyType);
    case VRPC::SendEnd::TimedOut:
        return "the filter application did not answer its start within " +
               std::to_string(connectionTimeouts().handshakeSeconds) + " s of work";
    case VRPC::SendEnd::PeerStopped:
        return "the filter application was stopped during its start";
    case VRPC::SendEnd::PeerIdle:
        return "the filter application stopped working during its start";
    default:
        break;
    }
    std::string text = "the filter application ended during its start";
    auto& child = state().thunkChild;
    if (!child || child->running())
        return text;
    // Its threads may still be ending, and its status not there yet.
    if (!child->exitStatus())
        child->wait(std::chrono::seconds(1));
    if (!child->exitStatus() || *child->exitStatus() < 0)
        return text;
    const int status = *child->exitStatus(); // as the shell shows it
    return text + (status > 128 ? " (killed by signal " + std::to_string(status - 128) + ")"
                                : " (exit status " + std::to_string(status) + ")");
}

// Remembers a finished attempt that failed, and why.
bool failed(std::string why)
{
    ConnectionState& s = state();
    VRPC::warnLog("The connection to the filter application failed: %s\n", why.c_str());
    s.tried = true;
    s.connected = false;
    s.failure = std::move(why);
    s.failedAt = std::chrono::steady_clock::now();
    return false;
}

} // namespace

void setPluginIdentity(const PluginIdentity& identity)
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    state().identity = identity;
    VRPC::setBundleIdentifier(identity.bundleIdentifier);
}

const PluginIdentity& pluginIdentity() { return state().identity; }

ConnectionTimeouts& connectionTimeouts()
{
    static ConnectionTimeouts t;
    return t;
}

std::recursive_mutex& connectionMutex()
{
    static std::recursive_mutex m;
    return m;
}

// ---- base name ----------------------------------------------------------------

std::string sharedName()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    ConnectionFolder& folder = state().folder;
    if (!folder.valid()) {
        const std::string parent = sharedFolderParent([](const char* var) { return std::getenv(var); });
        removeStaleFolders(parent);
        folder = ConnectionFolder::create(parent);
    }
    VRPC::traceLog("sharedName() == %s\n", folder.baseName().c_str());
    return folder.baseName();
}

void releaseSharedName()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    state().folder.remove();
}

// ---- the child application --------------------------------------------------------

std::optional<Platform::Bundle> SelfBundle()
{
    VRPC::traceLog("SelfBundle() : bundle_id = %s\n", state().identity.bundleIdentifier.c_str());
    static const int anchor = 0; // any object of this module
    return Platform::Bundle::containing(&anchor);
}

std::string childBundleUrl()
{
    const auto self = SelfBundle();
    if (!self)
        return {};
    return self->resourcesPath() + "/" + state().identity.childApplication + ".app";
}

std::string childExecutablePath()
{
    const std::string url = childBundleUrl();
    if (url.empty())
        return {};
    const auto child = Platform::Bundle::at(url);
    return child ? child->executablePath() : std::string();
}

Platform::ChildProcess startProcess(const std::string& path, const std::vector<std::string>& args)
{
    VRPC::traceLog("startProcess:%s with: %d parameters\n", path.c_str(), static_cast<int>(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        VRPC::traceLog(" #%d: %s\n", static_cast<int>(i), args[i].c_str());
    auto child = Platform::ChildProcess::start(path, args);
    VRPC::traceLog("startProcessMaster. process:%d\n", child.pid());
    return child;
}

bool initChild()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    auto& child = state().thunkChild;
    if (child)
        return child->running();
    const std::string path = childExecutablePath();
    const std::string name = sharedName();
    VRPC::traceLog("Init child:%s shared file:%s\n", path.c_str(), name.c_str());
    struct stat st{};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        // Name where the application was looked for, not just an empty path.
        const std::string where = path.empty() ? childBundleUrl() : path;
        throw std::runtime_error("Main module '" + where + "' not found!");
    }
    child = startProcess(path, {name, VRPC::thunkLogPath(), VRPC::appLogPath()});
    const bool result = child->running();
    VRPC::traceLog("initChild() result: %d\n", result ? 1 : 0);
    return result;
}

int childProcessId()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    const auto& child = state().thunkChild;
    return child ? child->pid() : 0;
}

bool childIsRunning()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    auto& child = state().thunkChild;
    return child && child->running();
}

void doneChild()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    auto& child = state().thunkChild;
    if (child && child->running()) {
        VRPC::traceLog("### doneChild: kill child process\n");
        child->terminate(connectionTimeouts().terminateGrace);
    }
    child.reset();
}

void setChildPID(uint32_t pid)
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    auto& child = state().thunkChild;
    VRPC::traceLog("setChildPID: old thunkChild = %016X\n", static_cast<unsigned>(childProcessId()));
    if (static_cast<int>(pid) == childProcessId()) {
        VRPC::traceLog("setChildPID: same process\n");
        return;
    }
    VRPC::traceLog("setChildPID( %d ), was %d\n", static_cast<int>(pid), childProcessId());
    // No handle can be made for a process this plug-in did not start: let
    // go of ours (it is still reaped when it ends) and watch the reported one.
    if (child)
        child->release();
    child.reset();
    VRPC::traceLog("setChildPID: processFromNumber() failed\n");
    if (VRPC::BrokerHandle* h = VRPC::brokerHandle(); h && h->p)
        h->p->setPeerProcess(pid);
}

// ---- the connection ------------------------------------------------------------------

bool initConnection()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    std::lock_guard<std::recursive_mutex> bridge(VRPC::brokerMutex());
    ConnectionState& s = state();
    if (s.tried)
        return s.connected;

    const std::string name = sharedName();
    if (VRPC::BrokerHandle* old = VRPC::brokerHandle())
        VRPC::destroyBroker(old);
    VRPC::BrokerHandle* handle;
    try {
        handle = VRPC::createBroker(name, true, onSlaveMessage);
    } catch (...) {
        // A full disk, say: the pumps made so far are gone with the broker;
        // the name file and the folder go too.
        releaseSharedName();
        throwWhenNoRoom();
        throw;
    }
    holdExit();
    VRPC::prepareTransfers(handle, s.expectedFrameBytes);

    VRPC::traceLog("initConnection(): childIsRunning() == false\n");
    bool started;
    try {
        started = initChild();
    } catch (...) {
        // Nothing of this attempt stays behind; the next one starts afresh.
        VRPC::destroyBroker(handle);
        releaseSharedName();
        throw;
    }
    // A start that failed leaves nothing of this attempt behind (the bridge,
    // the child, reaped, and the name), and says why.
    const auto abandoned = [&s](std::string why) {
        s.childEnded = false;
        s.tried = true; // so that the close below runs
        closeConnection();
        return failed(std::move(why));
    };
    if (!started) {
        VRPC::traceLog("initConnection(): initChild() failed\n");
        // Ended as soon as it started.
        return abandoned(startFailure(VRPC::SendEnd::PeerGone, 0));
    }
    VRPC::traceLog("initConnection(): initChild() - OK\n");
    VRPC::traceLog("child pid after launch = %d\n", childProcessId());
    handle->p->setPeerProcess(childProcessId());

    const auto pid = VRPC::makeInt32Payload(static_cast<int32_t>(Platform::currentProcessId()));
    VRPC::Message reply;
    // A start on a busy machine takes long but goes on: its bound counts
    // only the time the application got to run.
    const VRPC::SendEnd end = VRPC::send_message_sync(handle, VRPC::M2S_Handshake, 0, pid.data(), 4, &reply,
                                                      connectionTimeouts().handshakeSeconds, {},
                                                      VRPC::BoundClock::PeerRun);
    if (reply.type != VRPC::S2M_Started) {
        VRPC::errorLog("Handshake failed");
        return abandoned(startFailure(end, reply.type));
    }
    uint64_t reported = 0;
    if (reply.data.size() >= 8)
        reported = VRPC::readUInt64(reply.data.data());
    if (reported != 0)
        setChildPID(static_cast<uint32_t>(reported));
    VRPC::traceLog("child pid after handshake = %d (%d)\n", childProcessId(), static_cast<int>(reported));
    s.tried = true;
    s.connected = true;
    s.childEnded = false;
    s.failure.clear();
    return true;
}

void expectFrames(int64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    state().expectedFrameBytes = bytes;
}

void closeConnection()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    std::lock_guard<std::recursive_mutex> bridge(VRPC::brokerMutex());
    ConnectionState& s = state();
    if (!s.tried)
        return;
    if (VRPC::BrokerHandle* handle = VRPC::brokerHandle()) {
        if (handle->p)
            handle->p->try_send_message_async(VRPC::M2S_Quit, 0, nullptr, 0,
                                              connectionTimeouts().quitSlotWait);
        VRPC::destroyBroker(handle);
    }
    if (!s.childEnded) {
        doneChild();
        s.childEnded = true;
    }
    releaseSharedName(); // a later connect makes a new name
    s.tried = false;
    s.connected = false;
}

bool connectionForRequest()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    std::lock_guard<std::recursive_mutex> bridge(VRPC::brokerMutex());
    ConnectionState& s = state();
    if (!s.tried)
        return initConnection();
    if (s.connected) {
        const bool gone = childGone();
        if (!gone && !bridgeDown())
            return true;
        VRPC::warnLog(gone ? "The filter application has ended; starting it again\n"
                           : "The filter application stopped answering; starting a new one\n");
        // Requests still waiting on it end as it ended.
        if (VRPC::BrokerHandle* h = VRPC::brokerHandle(); h && h->p && gone)
            h->p->stop(VRPC::SendEnd::PeerGone);
    } else {
        if (std::chrono::steady_clock::now() - s.failedAt < connectionTimeouts().retryInterval)
            return false;
        VRPC::warnLog("Starting the filter application again after: %s\n", s.failure.c_str());
    }
    closeConnection(); // ends the child that no longer answers
    return initConnection();
}

bool connectionAnswers()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    const ConnectionState& s = state();
    return s.tried && s.connected && !childGone() && !bridgeDown();
}

std::string connectionFailure()
{
    std::lock_guard<std::recursive_mutex> lock(connectionMutex());
    return state().failure;
}

void onSlaveMessage(VRPC::Message& message)
{
    // The quit request's answer may arrive before the bridge is down.
    if (message.type == VRPC::S2M_Exiting)
        return;
    VRPC::errorLog("Unexpected message from slave, id: %d", message.type);
}

} // namespace Norvo::Master
