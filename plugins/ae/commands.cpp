/*
 * Sends each host command number to its handler and implements the small handlers here: the about
 * text, global setup and setdown, and the dialog. Global setup records the version, makes the
 * global data and then connects. Setdown closes the connection before it disposes the data,
 * because closeConnection locks that handle.
 */
#include "plugins/ae/commands.h"

#include "plugins/ae/connection.h"
#include "plugins/ae/identity.h"

#include "bridge/log.h"
#include "kernel/product_constants.h"

namespace Norvo::AEPlugin {

PF_Err dispatchCommand(CommandContext& ctx, PF_Cmd cmd)
{
    try {
        switch (cmd) {
        case PF_Cmd_ABOUT:
            return CmdAbout(ctx);
        case PF_Cmd_GLOBAL_SETUP:
            return CmdGlobalSetup(ctx);
        case PF_Cmd_GLOBAL_SETDOWN:
            CmdGlobalSetdown(ctx);
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            return CmdParamsSetup(ctx);
        case PF_Cmd_DO_DIALOG:
            CmdDoDialog(ctx);
            return PF_Err_NONE;
        case PF_Cmd_RENDER:
            return CmdRender(ctx);
        // The results of the two parameter handlers are not passed on; the host gets PF_Err_NONE
        // for both commands.
        case PF_Cmd_USER_CHANGED_PARAM:
            CmdParamChanged(ctx);
            return PF_Err_NONE;
        case PF_Cmd_UPDATE_PARAMS_UI:
            CmdUserChangedParam(ctx);
            return PF_Err_NONE;
        // A command without a handler is accepted and does nothing.
        default:
            return PF_Err_NONE;
        }
    } catch (int err) {
        return err;
    }
}

PF_Err CmdAbout(CommandContext& ctx)
{
    ctx.ansiSuite().sprintf(ctx.out_data->return_msg, kAboutFormat, LINECAST_PRODUCT_NAME,
                            LINECAST_AE_VERSION_TEXT);
    return PF_Err_NONE;
}

PF_Err CmdGlobalSetup(CommandContext& ctx)
{
    // my_version is set before anything that can fail, so the host has it even when setup returns
    // an error.
    ctx.out_data->my_version = kPluginVersion;
    if (const PF_Err err = initGlobalData(ctx)) {
        VRPC::warnLog("CmdGlobalSetup(): initGlobalData() failed\n");
        return err;
    }
    // This announces the dialog that PF_Cmd_DO_DIALOG answers below.
    ctx.out_data->out_flags = PF_OutFlag_I_DO_DIALOG;
    // The reason for a failed connection is already in return_msg, put there by initConnection;
    // the host only receives the error code.
    return initConnection(ctx) ? PF_Err_NONE : PF_Err_INTERNAL_STRUCT_DAMAGED;
}

void CmdGlobalSetdown(CommandContext& ctx)
{
    closeConnection(ctx);
    disposeGlobalData(ctx);
}

// The dialog is run by the child; the request carries no data and its reply is dropped.
void CmdDoDialog(CommandContext&) { request(VRPC::M2S_DoDialog, nullptr, 0); }

} // namespace Norvo::AEPlugin
