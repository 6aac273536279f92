#pragma once
// The plug-in's commands, each named after the host command it serves.

#include "plugins/ae/context.h"

namespace Norvo::AEPlugin {

// Runs one command; an int thrown inside (a missing suite) becomes its
// result. Other exceptions pass to the entry point.
PF_Err dispatchCommand(CommandContext& ctx, PF_Cmd cmd);

PF_Err CmdAbout(CommandContext& ctx);
PF_Err CmdGlobalSetup(CommandContext& ctx);
void CmdGlobalSetdown(CommandContext& ctx);
void CmdDoDialog(CommandContext& ctx);

// Parameters (params.cpp), their changes (param_changes.cpp), frames (render.cpp).
PF_Err CmdParamsSetup(CommandContext& ctx);
PF_Err CmdParamChanged(CommandContext& ctx);
PF_Err CmdUserChangedParam(CommandContext& ctx);
PF_Err CmdRender(CommandContext& ctx);

} // namespace Norvo::AEPlugin
