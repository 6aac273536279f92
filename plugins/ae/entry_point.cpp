// The plug-in's only export: the host calls EntryPointFunc with a command
// number for everything it wants. The entry point keeps a map of the
// command running on each thread (for the log), makes sure the filter
// application runs, runs the command and turns every exception into an
// error code the host understands.

#include "plugins/ae/commands.h"
#include "plugins/ae/connection.h"
#include "plugins/ae/identity.h"
#include "plugins/ae/plugin_logs.h"

#include "plugins/master/connection.h"

#include "bridge/log.h"

#include <exception>
#include <map>
#include <mutex>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace Norvo::AEPlugin {
namespace {

// The command running on each thread.
struct StateMap {
    std::mutex mutex;
    std::map<pthread_t, int> commands;
};

StateMap& statemap()
{
    static StateMap s;
    return s;
}

void traceStatemap(pthread_t self)
{
    if (!VRPC::traceEnabled())
        return;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(statemap().mutex);
        if (statemap().commands.empty()) {
            text = "statemap: idle\n";
        } else {
            text = "statemap:\n";
            for (const auto& [thread, cmd] : statemap().commands)
                text += threadIdText(thread) + ": " + std::to_string(cmd) + (thread == self ? " *\n" : "\n");
        }
    }
    VRPC::traceLog("%s", text.c_str());
}

// Enters the calling thread's command into the statemap and takes it out
// again when the command ends, however it ends.
class StatemapEntry {
public:
    StatemapEntry(PF_Cmd cmd, const std::string& thread) : cmd_(cmd), thread_(thread)
    {
        std::lock_guard<std::mutex> lock(statemap().mutex);
        const auto [it, inserted] = statemap().commands.emplace(self_, cmd);
        if (!inserted) {
            VRPC::warnLog("%s statemap: already has cmd %d for thread %s, cmd = %d\n", kAppName, it->second,
                          thread_.c_str(), cmd);
            it->second = cmd;
        }
    }
    ~StatemapEntry()
    {
        std::lock_guard<std::mutex> lock(statemap().mutex);
        const auto it = statemap().commands.find(self_);
        // A nested command on this thread may have taken the entry out already.
        if (it == statemap().commands.end())
            return;
        if (it->second != cmd_)
            VRPC::warnLog("%s statemap: thread %s start %d but end %d\n", kAppName, thread_.c_str(), it->second,
                          cmd_);
        statemap().commands.erase(it);
    }
    StatemapEntry(const StatemapEntry&) = delete;
    StatemapEntry& operator=(const StatemapEntry&) = delete;

private:
    const pthread_t self_ = pthread_self();
    const PF_Cmd cmd_;
    const std::string& thread_;
};

// Logs the failure and shows it to the user once: in the host's message,
// or, without one to give it in, as an alert.
void reportException(PF_OutData* out_data, const char* what)
{
    if (!out_data) {
        VRPC::errorLog("%s Exception caught: %s", kAppName, what);
        return;
    }
    VRPC::warnLog("%s%s Exception caught: %s\n", VRPC::bundleVersionText().c_str(), kAppName, what);
    tellUser(out_data, std::string("Exception caught: ") + what);
}

void identifyOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Master::setPluginIdentity({kBundleIdentifier, kChildApplication}); });
}

PF_Err runCommand(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                  PF_LayerDef* output, void* extra)
{
    VRPC::setLogSide('M');
    setupPluginLogs();
    identifyOnce();
    const pthread_t self = pthread_self();
    const std::string thread = threadIdText(self);
    VRPC::traceLog("%s EntryPointFunc, cmd = %d thread = %s...\n", kAppName, cmd, thread.c_str());

    PF_Err result = PF_Err_NONE;
    {
        StatemapEntry entry(cmd, thread);
        traceStatemap(self);
        bool failed = false;
        std::string failure;
        try {
            CommandContext ctx(in_data, out_data, params, output, extra);
            if (cmd != PF_Cmd_GLOBAL_SETUP && cmd != PF_Cmd_GLOBAL_SETDOWN && !childIsRunning()) {
                VRPC::warnLog("Called cmd: %d, child is not running.\n", cmd);
                if (!initConnection(ctx))
                    throw std::runtime_error("Re-init connection failed: " + Master::connectionFailure());
            }
            result = dispatchCommand(ctx, cmd);
        } catch (const std::exception& e) {
            failed = true;
            failure = e.what();
        } catch (int err) {
            result = err; // a suite missing while connecting again
        } catch (...) {
            failed = true;
            failure = "unknown exception";
        }
        if (failed) {
            reportException(out_data, failure.c_str());
            result = PF_Interrupt_CANCEL;
        }
    }
    traceStatemap(self);
    VRPC::traceLog("%s EntryPointFunc, cmd = %d thread = %s - done\n", kAppName, cmd, thread.c_str());
    return result;
}

} // namespace
} // namespace Norvo::AEPlugin

extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                      PF_OutData* out_data,
                                                                      PF_ParamDef* params[],
                                                                      PF_LayerDef* output, void* extra)
{
    try {
        return Norvo::AEPlugin::runCommand(cmd, in_data, out_data, params, output, extra);
    } catch (...) {
        // Even reporting failed (no memory left): still answer with an error.
        return PF_Interrupt_CANCEL;
    }
}
