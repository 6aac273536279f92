/*
 * Keeps the plug-in's global data in a handle from the host's handle suite and drives the child
 * application's connection through Master. The handle made at setup is also kept in a file-wide
 * variable, so a host that does not pass global_data back still finds it in later commands.
 * Changes to that variable and to the connection run under Master::connectionMutex. Because that
 * mutex is recursive, a function holding it may call globalDataHandle, which can take it again, as
 * disposeGlobalData and closeConnection do.
 */
#include "plugins/ae/connection.h"

#include "plugins/ae/identity.h"
#include "plugins/master/connection.h"
#include "plugins/master/requests.h"

#include "bridge/broker.h"
#include "bridge/log.h"

#include <cstring>
#include <mutex>
#include <stdexcept>

namespace Norvo::AEPlugin {
namespace {

// The handle made at global setup, for a host that does not hand it back.
// Guarded by the connection mutex.
PF_Handle g_setupGlobalData = nullptr;

// Runs `fill` on the locked handle's bytes.
template <class Fill>
void withLocked(CommandContext& ctx, PF_Handle handle, Fill fill)
{
    // The guard's destructor unlocks the handle whether `fill` returns or throws; when locking
    // gives null, `fill` is skipped but the handle is still unlocked.
    const PF_HandleSuite1& handles = ctx.handleSuite();
    auto* data = static_cast<GlobalData*>(handles.host_lock_handle(handle));
    struct Unlock {
        const PF_HandleSuite1& handles;
        PF_Handle handle;
        ~Unlock() { handles.host_unlock_handle(handle); }
    } unlock{handles, handle};
    if (data)
        fill(*data);
}

} // namespace

PF_Err initGlobalData(CommandContext& ctx)
{
    // A handle already in out_data means setup has run for it, and nothing is changed.
    if (ctx.out_data->global_data)
        return PF_Err_NONE;
    std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
    // A handle the host kept from an earlier setup is used again, not leaked.
    PF_Handle handle = ctx.in_data->global_data ? ctx.in_data->global_data : g_setupGlobalData;
    const PF_HandleSuite1& handles = ctx.handleSuite();
    if (!handle) {
        handle = handles.host_new_handle(sizeof(GlobalData));
        if (!handle)
            return PF_Err_OUT_OF_MEMORY;
    }
    // Remembered for hosts that do not pass the handle back in in_data.
    g_setupGlobalData = handle;
    ctx.out_data->global_data = handle;

    const bool wanted = ctx.in_data->appl_id == fourCharCode("FXTC") && ctx.in_data->version.major > 12;
    PF_Err err = PF_Err_NONE;
    withLocked(ctx, handle, [&](GlobalData& g) {
        // The handle may come from an earlier setup, so the record is zeroed each time before it
        // is filled.
        std::memset(&g, 0, sizeof g);
        g.registrationWanted = wanted ? 1 : 0;
        if (wanted) {
            AEGP_PluginID id = 0;
            // registrationId is stored only on success and otherwise stays 0 from the memset; the
            // host's error is returned after the handle is unlocked.
            err = ctx.utilitySuite().AEGP_RegisterWithAEGP(nullptr, kEffectName, &id);
            if (!err)
                g.registrationId = id;
        }
    });
    return err;
}

PF_Handle globalDataHandle(CommandContext& ctx)
{
    // For a host that passes nothing back, both fields are null and the setup handle is used; only
    // that global is read under the lock.
    PF_Handle handle = ctx.out_data->global_data;
    if (!handle)
        handle = ctx.in_data->global_data;
    if (!handle) {
        std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
        handle = g_setupGlobalData;
    }
    ctx.out_data->global_data = handle;
    return handle;
}

void disposeGlobalData(CommandContext& ctx)
{
    std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
    // The whole look-up and dispose run under one lock, so the remembered handle cannot change
    // between reading it and disposing it.
    PF_Handle handle = globalDataHandle(ctx);
    if (handle)
        ctx.handleSuite().host_dispose_handle(handle);
    // The global is cleared only when it is the handle disposed; a different handle passed in by
    // the host leaves the global alone.
    if (handle == g_setupGlobalData)
        g_setupGlobalData = nullptr;
    // Clearing out_data keeps the host from passing the disposed handle to a later command.
    ctx.out_data->global_data = nullptr;
}

bool initConnection(CommandContext& ctx)
{
    // Called only so that the handle is written back into out_data before connecting.
    globalDataHandle(ctx);
    std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
    if (VRPC::traceEnabled()) {
        VRPC::traceLog("*** AEPlugin::initConnection(): ***\n    app_name = %s\n    bundle_id = %s\n"
                       "    child_name = %s\n",
                       kAppName, kBundleIdentifier, Master::childBundleUrl().c_str());
    }
    // On failure the reason reaches the user through return_msg, and the caller turns false into
    // an error code.
    if (Master::connectionForRequest())
        return true;
    ctx.tellUser("The filter application could not be started: " + Master::connectionFailure());
    return false;
}

void closeConnection(CommandContext& ctx)
{
    std::lock_guard<std::recursive_mutex> lock(Master::connectionMutex());
    PF_Handle handle = globalDataHandle(ctx);
    try {
        if (handle) {
            // The connection is closed while the handle is locked. If closing throws, the catch
            // below closes once more and rethrows.
            withLocked(ctx, handle, [](GlobalData&) { Master::closeConnection(); });
            return;
        }
    } catch (...) {
        // The host cannot lock the handle (its handle suite is missing): the
        // application must still not outlive the session.
        Master::closeConnection();
        // The exception still reaches the caller once the connection is closed.
        throw;
    }
    // With no handle, whether none was made or it was already disposed, the connection is closed
    // without locking anything.
    Master::closeConnection();
}

bool childIsRunning() { return Master::connectionAnswers(); }

VRPC::Message request(int32_t type, const void* data, std::size_t length, const VRPC::AbortCheck& abort,
                      std::string* failure)
{
    VRPC::Message reply;
    // The reply is filled only when an answer came; the end state is turned into text only when
    // the caller asks for it.
    const VRPC::SendEnd end = Master::request(type, data, length, &reply, abort);
    if (failure)
        *failure = Master::failureText(end);
    return reply;
}

VRPC::AbortCheck hostAbortCheck(CommandContext& ctx, PF_Err* aborted)
{
    // The callback and effect_ref are copied into the check so it does not refer to the context,
    // which ends with the command; `aborted` is captured as a pointer and must outlive every call
    // to the check.
    PF_Err (*abort)(PF_ProgPtr) = ctx.in_data->inter.abort;
    if (!abort)
        return {};
    const PF_ProgPtr effect = ctx.in_data->effect_ref;
    return [abort, effect, aborted] {
        *aborted = abort(effect);
        return *aborted != PF_Err_NONE;
    };
}

} // namespace Norvo::AEPlugin
