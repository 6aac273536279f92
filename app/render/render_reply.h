#pragma once
// What the render jobs of both applications share: the reply to a render
// request, and the frame around the drawing. A request is checked before a
// pixel is read, every failure is answered with a non-zero status, and the
// reply is sent exactly once; what is drawn, and how, is the job's.

#include "bridge/message.h"
#include "engine/common/geometry.h"
#include "engine/common/planes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Norvo::DataStorage {
class ProgressData;
}

namespace Norvo::Render {

// An S2M_Rendered payload: the status, a reserved word and, for RenderOk,
// the drawn pixels in the request's layout.
class RenderReply {
public:
    // A reply of its status alone; allocates nothing.
    explicit RenderReply(int32_t status);
    // A successful reply with room for the pixels of the checked request
    // `request` in its layout (rows × row bytes), all zero. Throws
    // std::bad_alloc.
    static RenderReply withPixels(const VRPC::RenderRequestView& request);

    int32_t status() const;
    const char* data() const { return bytes_ ? bytes_.get() : head_; }
    std::size_t size() const { return size_; }
    char* pixels() { return bytes_.get() + VRPC::kRenderReplyHeadSize; } // null without pixels

private:
    RenderReply(Detail::Plane<char> bytes, std::size_t size);
    char head_[VRPC::kRenderReplyHeadSize] = {};
    Detail::Plane<char> bytes_;
    std::size_t size_ = VRPC::kRenderReplyHeadSize;
};

// Draws a checked request into a reply, its engine reporting to `progress`
// (may be null); may throw. Its trace lines are written before it runs.
using DrawRequest = RenderReply (*)(const VRPC::RenderRequestView& request, DataStorage::ProgressData* progress);

// The reply to one render request payload: a payload that is not a valid
// request (VRPC::parseRenderRequest) is refused, a valid one is drawn by
// `draw`; a drawing cancelled through `progress`, an allocation failure or
// any other exception gives a reply of its status alone. Never throws.
RenderReply replyTo(const std::vector<char>& payload, DrawRequest draw, DataStorage::ProgressData* progress);

// The receiver's side: the request of an M2S_Render payload, checked once
// for the job to draw from; a payload that is not a valid request is
// answered at once with a reply of RenderRefused alone, and nothing is
// returned. Throws std::bad_alloc only.
std::unique_ptr<VRPC::RenderRequest> acceptRender(uint64_t token, std::vector<char> payload);

// Sends `token` a reply of RenderRefused alone (a request no job will draw).
// Never throws.
void answerRefused(uint64_t token);

// Draws the checked request `request` (owned) as replyTo does and sends the
// reply to its waiter token exactly once; the request's payload is freed
// before the reply is sent. Never throws.
void answerRender(std::unique_ptr<VRPC::RenderRequest> request, DrawRequest draw,
                  DataStorage::ProgressData* progress);

// The frame of a checked request as the engines sample it: its size and
// sample ratios.
Detail::SampledFrame sampledFrame(const VRPC::RenderHeader& header);

} // namespace Norvo::Render
