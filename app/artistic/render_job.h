#pragma once
// The artistic render job: one M2S_Render request becomes one S2M_Rendered
// reply carrying the frame drawn by the artistic engine. The shell's
// artistic application installs vrpc_renderer as its FilterStyle's renderer;
// the dispatcher runs it on a thread of its own for every render request.

#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Norvo::Artistic {

// An S2M_Rendered payload: the status, a reserved word and, for RenderOk,
// the drawn pixels in the request's layout.
class RenderReply {
public:
    // A reply of its status alone; allocates nothing.
    explicit RenderReply(int32_t status);
    // A successful reply with room for `pixelBytes` bytes of pixels, all
    // zero. Throws std::bad_alloc.
    static RenderReply withPixels(std::size_t pixelBytes);

    int32_t status() const;
    const char* data() const { return bytes_ ? bytes_.get() : head_; }
    std::size_t size() const { return size_; }
    char* pixels() { return bytes_.get() + VRPC::kRenderReplyHeadSize; } // null without pixels

private:
    struct Free {
        void operator()(char* p) const;
    };
    RenderReply(std::unique_ptr<char, Free> bytes, std::size_t size);
    char head_[VRPC::kRenderReplyHeadSize] = {};
    std::unique_ptr<char, Free> bytes_;
    std::size_t size_ = VRPC::kRenderReplyHeadSize;
};

// The reply to one render request payload. Every field of the request is
// checked before a pixel is read; a request that is not valid, an
// allocation failure or any other failure gives a reply of its status
// alone. Never throws.
RenderReply renderReply(const std::vector<char>& request);

// Draws the frame of `request` and sends the reply, answering the request's
// waiter token exactly once. Owns the request; never throws.
void vrpc_renderer(std::unique_ptr<VRPC::Message> request);

} // namespace Norvo::Artistic
