/*
 * Works out how long each request to the filter application may take and sends it over the bridge.
 * answerBoundSeconds picks the bound from the request's type and, for a frame, from the width and
 * height in its header; request passes that bound to send_message_sync. failureText turns the way
 * a wait ended into the user's words, and frameFits with frameTooLargeText check a frame against
 * the bridge's pixel limit before it is sent.
 */
#include "requests.h"

#include "bridge/pump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Norvo::Master {

AnswerBounds& answerBounds()
{
    // One instance for the whole process, made on first use; callers change its fields through the
    // returned reference.
    static AnswerBounds b;
    return b;
}

int answerBoundSeconds(int32_t type, const void* data, std::size_t length)
{
    const AnswerBounds& b = answerBounds();
    switch (type) {
    case VRPC::M2S_DoDialog:
        return 0;
    case VRPC::M2S_Render: {
        VRPC::RenderHeader header;
        // A frame request too short to hold a header still gets the base frame bound.
        if (!data || length < sizeof header)
            return b.frameSeconds;
        std::memcpy(&header, data, sizeof header);
        // Negative sizes count as 0. For 3840 x 2160 at the defaults: 8.2944 megapixels, 30 + 700
        // × 8.2944 = 5836.08, rounded up to 5837 seconds.
        const double megapixels = std::max(0.0, double(header.width)) * std::max(0.0, double(header.height)) / 1e6;
        return static_cast<int>(std::ceil(b.frameSeconds + b.frameSecondsPerMegapixel * megapixels));
    }
    default:
        return b.answerSeconds;
    }
}

VRPC::SendEnd request(int32_t type, const void* data, std::size_t length, VRPC::Message* reply,
                      const VRPC::AbortCheck& abort)
{
    // Checked before the length is narrowed to int32_t for the bridge.
    if (length > static_cast<std::size_t>(VRPC::kDataLimit))
        throw std::runtime_error("send_message_sync -- too big data");
    // A connection that another thread is making or replacing holds the
    // bridge's handle until it is done: the request waits for it and goes to
    // the new one. When that failed there is none to go to.
    try {
        return VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, data, static_cast<int32_t>(length), reply,
                                       answerBoundSeconds(type, data, length), abort, VRPC::BoundClock::PeerRun);
    } catch (const VRPC::NoBroker&) {
        // With no broker at all the request is reported as a closed connection instead of
        // throwing.
        return VRPC::SendEnd::Shut;
    }
}

std::string failureText(VRPC::SendEnd end)
{
    switch (end) {
    case VRPC::SendEnd::Replied:
    case VRPC::SendEnd::Aborted:
        return {};
    case VRPC::SendEnd::TimedOut:
    case VRPC::SendEnd::PeerIdle:
        return "the filter application stopped answering";
    case VRPC::SendEnd::PeerGone:
        return "the filter application ended unexpectedly";
    case VRPC::SendEnd::PeerStopped:
        return "the filter application was stopped and did not go on";
    case VRPC::SendEnd::Shut:
        break;
    }
    // Shut, and any value the switch does not list, ends here.
    return "the connection to the filter application is closed";
}

namespace {

// The most pixels of `pixelBytes` bytes one request carries beside its text.
int64_t pixelLimit(int pixelBytes, std::size_t textBytes)
{
    // renderPixelLimit's count is scaled by 4 / pixelBytes: with 16-byte pixels a frame may hold a
    // quarter as many pixels.
    return VRPC::renderPixelLimit(textBytes) * 4 / pixelBytes;
}

} // namespace

bool frameFits(int64_t width, int64_t height, int pixelBytes, std::size_t textBytes)
{
    if (width < 0 || height < 0 || pixelBytes <= 0)
        return false;
    // Dividing instead of multiplying keeps width × height from overflowing, and the floor still
    // matches: with a limit of 10 and width 3, 10 / 3 = 3, so height 3 (9 pixels) fits and height
    // 4 (12) does not. A zero width always fits.
    return width == 0 || height <= pixelLimit(pixelBytes, textBytes) / width;
}

std::string frameTooLargeText(int64_t width, int64_t height, int pixelBytes)
{
    // The limit with no parameter text, in millions of pixels.
    const double most = double(pixelLimit(pixelBytes, 0)) / 1e6;
    char text[256];
    std::snprintf(text, sizeof text,
                  "The frame of %lld x %lld pixels is too large: the filter application takes frames of at most "
                  "%.1f million pixels (%.0f MB), this one has %.1f million.",
                  static_cast<long long>(width), static_cast<long long>(height), most,
                  double(VRPC::kDataLimit) / 1e6, double(width) * double(height) / 1e6);
    return text;
}

} // namespace Norvo::Master
