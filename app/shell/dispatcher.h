#pragma once
// The filter application's answer to every request from the plug-in. Runs on
// the bridge's receiver thread, one request after another; every request is
// answered exactly once, and nothing the dispatcher does waits for the main
// thread.

#include "app/shell/filter_style.h"
#include "bridge/message.h"

#include <cstdint>

namespace Norvo {

// The style whose handlers answer the parameter and render requests. Set
// once at start, before the broker exists.
void setFilterStyle(const FilterStyle& style);
const FilterStyle& filterStyle();

void vrpc_dispatcher(VRPC::Message& msg);

// The host kind announced by M2S_ParamsSetup: 1 After Effects, 2 Premiere
// Pro, 0 any other host or none announced.
int hostKind();
int hostKindFromCode(int32_t code);

} // namespace Norvo
