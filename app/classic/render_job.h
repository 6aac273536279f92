#pragma once
// The classic render job: one M2S_Render request becomes one S2M_Rendered
// reply carrying the frame drawn by the classic engine. The classic
// application installs vrpc_renderer as its FilterStyle's renderer; the
// dispatcher runs it on a thread of its own for every render request it
// has checked.

#include "app/render/render_reply.h"
#include "bridge/message.h"

#include <memory>
#include <vector>

namespace Norvo::DataStorage {
class ProgressData;
}

namespace Norvo::Classic {

using Render::RenderReply;

// The reply to one render request payload. Every field of the request is
// checked before a pixel is read, and sample ratios outside 1/64 .. 64 are
// refused; a request that is not valid, an allocation failure or any other
// failure gives a reply of its status alone; so does a drawing cancelled
// through `progress`. Never throws.
RenderReply renderReply(const std::vector<char>& request, DataStorage::ProgressData* progress = nullptr);

// Draws the frame of the checked request `request` and sends the reply,
// answering the request's waiter token exactly once. The engine reports to
// `progress` (may be null). Owns the request; never throws.
void vrpc_renderer(std::unique_ptr<VRPC::RenderRequest> request, DataStorage::ProgressData* progress);

} // namespace Norvo::Classic
