#pragma once
// Requests from either plug-in to its filter application, each waiting for
// its answer with an end: the host's abort, the application's death, the
// application stopped past a short grace, or a bound that the kind of
// request (and a frame's size) calls for. And the user's words for a
// request that got no answer.

#include "bridge/broker.h"
#include "bridge/message.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvo::Master {

// How long the filter application may work on an answer: the bounds count
// the time it ran (BoundClock::PeerRun), so a busy machine that starves it
// does not cut a request it is working on. A frame's bound grows with its
// pixels and holds for the slowest values in range on a single processor:
// the processor time bench/app/frame_bound_bench measured for them at
// 3840 x 2160, per million pixels. It ends the wait on an application that
// works without end; one that does nothing is given up on far sooner
// (BridgeTimeouts::idleGrace). While several frames wait, each counts only
// its share of the time (BrokerBase::send_message_sync). The defaults are
// the product's; tests shorten them.
struct AnswerBounds {
    int answerSeconds = 30;                // any request but a frame or the dialog
    int frameSeconds = 30;                 // a frame of any size...
    double frameSecondsPerMegapixel = 700; // ...and this for each million pixels
};
AnswerBounds& answerBounds();

// The bound on the wait for the answer to a request in whole seconds; 0 for
// none: the dialog stays open as long as the user keeps it.
int answerBoundSeconds(int32_t type, const void* data, std::size_t length);

// Sends a request over the connection's bridge with its bound and waits for
// the answer, which lands in `reply`. A connection being made or replaced
// meanwhile is waited for; without any the request ends as Shut. Throws
// std::runtime_error for a request larger than the bridge carries and what
// the bridge throws.
VRPC::SendEnd request(int32_t type, const void* data, std::size_t length, VRPC::Message* reply,
                      const VRPC::AbortCheck& abort = {});

// The user's words for why a request got no answer ("the filter application
// stopped answering"); empty for a reply, and for a request the user
// cancelled (who needs no telling).
std::string failureText(VRPC::SendEnd end);

// Whether a frame of `width` × `height` pixels of `pixelBytes` bytes each,
// with `textBytes` of parameter text, fits the bridge; and the user's words
// for one that does not: its size and the most the bridge carries.
bool frameFits(int64_t width, int64_t height, int pixelBytes, std::size_t textBytes);
std::string frameTooLargeText(int64_t width, int64_t height, int pixelBytes);

} // namespace Norvo::Master
