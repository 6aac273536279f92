#include "app/render/render_reply.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "engine/common/progress_data.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>

namespace Norvo::Render {

RenderReply::RenderReply(int32_t status) { VRPC::writeInt32(head_, status); }

RenderReply::RenderReply(Detail::Plane<char> bytes, std::size_t size)
    : bytes_(std::move(bytes)), size_(size)
{
}

RenderReply RenderReply::withPixels(const VRPC::RenderRequestView& request)
{
    // Plane memory: a frame's reply is a mapping in large pages, either one
    // an earlier plane of its size released, zeroed here on all workers, or
    // a fresh one, zero already, whose pages the engine's workers first
    // touch as they write their rows. (From the heap, calloc cleared a
    // frame's reply on this thread alone before the drawing began, and the
    // first frame's reply took a page fault for every 4 KiB.) A small reply
    // is zeroed here.
    const std::size_t pixelBytes =
        static_cast<std::size_t>(request.header.height) * static_cast<std::size_t>(request.rowBytes);
    const std::size_t size = VRPC::kRenderReplyHeadSize + pixelBytes;
    Detail::Plane<char> bytes = Detail::newPlane<char>(size);
    Detail::zeroFill({Detail::spanOf(bytes)});
    return RenderReply(std::move(bytes), size);
}

int32_t RenderReply::status() const { return VRPC::readInt32(data()); }

namespace {

// S2M_Rendered to `token`; a bridge that is gone or refuses it loses the
// reply, which the master's wait survives (it ends with the bridge).
void sendReply(uint64_t token, const RenderReply& reply)
{
    try {
        VRPC::send_message_async(VRPC::brokerHandle(), VRPC::S2M_Rendered, token, reply.data(),
                                 static_cast<int32_t>(reply.size()));
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_renderer() : reply not sent: %s\n", e.what());
    } catch (...) {
        VRPC::warnLog("vrpc_renderer() : reply not sent\n");
    }
}

// Runs `make`; an allocation failure or any other exception gives a reply
// of its status alone.
template <class Make>
RenderReply guarded(Make&& make)
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        VRPC::warnLog("vrpc_renderer() : out of memory\n");
        return RenderReply(VRPC::RenderOutOfMemory);
    } catch (const std::exception& e) {
        VRPC::warnLog("vrpc_renderer() : %s\n", e.what());
        return RenderReply(VRPC::RenderFailed);
    } catch (...) {
        VRPC::warnLog("vrpc_renderer() : unknown exception\n");
        return RenderReply(VRPC::RenderFailed);
    }
}

// The trace lines of a checked request: its sizes and its parameter text.
void traceRequest(const VRPC::RenderRequestView& request)
{
    const VRPC::RenderHeader& h = request.header;
    const std::string text(request.text);
    VRPC::traceLog("vrpc_renderer() prm_str %d chars\nsize %dx%d sample (%d/%d,%d/%d)\n",
                   h.textLength, h.width, h.height, h.scaleXNum, h.scaleXDen, h.scaleYNum,
                   h.scaleYDen);
    VRPC::traceLog("params:\n%s\n", text.c_str());
}

// A checked request drawn; may throw.
RenderReply drawn(const VRPC::RenderRequestView& request, DrawRequest draw, DataStorage::ProgressData* progress)
{
    traceRequest(request);
    RenderReply reply = draw(request, progress);
    if (progress && progress->isCancelled()) {
        // Half a drawing is no drawing.
        VRPC::traceLog("vrpc_renderer() : cancelled\n");
        return RenderReply(VRPC::RenderFailed);
    }
    return reply;
}

} // namespace

RenderReply replyTo(const std::vector<char>& payload, DrawRequest draw, DataStorage::ProgressData* progress)
{
    return guarded([&] {
        std::string why;
        const auto request = VRPC::parseRenderRequest(payload, &why);
        if (!request) {
            VRPC::warnLog("vrpc_renderer() : refused request: %s\n", why.c_str());
            return RenderReply(VRPC::RenderRefused);
        }
        return drawn(*request, draw, progress);
    });
}

std::unique_ptr<VRPC::RenderRequest> acceptRender(uint64_t token, std::vector<char> payload)
{
    std::string why;
    auto request = VRPC::RenderRequest::parse(token, std::move(payload), &why);
    if (!request) {
        VRPC::warnLog("vrpc_dispatcher() : render request refused: %s\n", why.c_str());
        answerRefused(token);
    }
    return request;
}

void answerRefused(uint64_t token) { sendReply(token, RenderReply(VRPC::RenderRefused)); }

void answerRender(std::unique_ptr<VRPC::RenderRequest> request, DrawRequest draw,
                  DataStorage::ProgressData* progress)
{
    if (!request)
        return;
    const uint64_t token = request->token();
    RenderReply reply = guarded([&] { return drawn(request->view(), draw, progress); });
    request.reset(); // the request's buffer goes before the reply is copied out
    sendReply(token, reply);
}

Detail::SampledFrame sampledFrame(const VRPC::RenderHeader& header)
{
    Detail::SampledFrame frame;
    frame.width = header.width;
    frame.height = header.height;
    frame.scaleXNum = header.scaleXNum;
    frame.scaleXDen = static_cast<uint32_t>(header.scaleXDen);
    frame.scaleYNum = header.scaleYNum;
    frame.scaleYDen = static_cast<uint32_t>(header.scaleYDen);
    return frame;
}

} // namespace Norvo::Render
