#pragma once
// What travels through the bridge: message numbers and names, the received
// message record, and the payload layouts. All integers are little-endian.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the bridge's payloads are little-endian");

namespace Norvo::VRPC {

enum MessageType : int32_t {
    Msg_None = 0,
    M2S_Handshake = 1,
    M2S_Quit = 2,
    M2S_ParamsSetup = 3,
    M2S_DoDialog = 4,
    M2S_Render = 5,
    M2S_ParamChanged = 6,
    M2S_UpdateUI = 7,
    S2M_Started = 257,
    S2M_Exiting = 258,
    S2M_Ok = 259,
    S2M_Rendered = 260,
    S2M_ParamStr = 261,
    S2M_ParamChanges = 262,
};

// The name of a known type; empty for any other number.
std::string_view messageName(int32_t type);
bool isKnownMessageType(int32_t type);
// The fewest payload bytes a message of this type can carry: the fixed
// fields its reader needs. Shorter messages are refused on arrival, except
// a request that waits for its answer: it reaches the dispatcher, whose
// readers check the length, so that the waiting sender gets an answer.
int32_t minimumPayload(int32_t type);

// The 32-byte slot head, in the order of the pump file.
struct SlotHead {
    uint64_t replyWaiter = 0;   // non-zero: a reply, naming the waiting request
    uint64_t requestWaiter = 0; // non-zero: the sender waits for an answer
    int32_t length = 0;
    uint32_t reserved0 = 0;
    int32_t type = Msg_None;
    uint32_t reserved1 = 0;
};
static_assert(sizeof(SlotHead) == 32);
static_assert(std::is_trivially_copyable_v<SlotHead>);

// One received message; owns a copy of its payload.
struct Message : SlotHead {
    std::vector<char> data;

    void clear()
    {
        static_cast<SlotHead&>(*this) = SlotHead{};
        data.clear();
    }
};

// ---- little-endian fields -------------------------------------------------

int32_t readInt32(const char* p);
uint64_t readUInt64(const char* p);
void writeInt32(char* p, int32_t v);
void writeUInt64(char* p, uint64_t v);

// ---- payloads ---------------------------------------------------------------

constexpr int32_t kRenderHeaderSize = 40;
constexpr int32_t kRenderReplyHeadSize = 8;
constexpr int32_t kParamChangedHeadSize = 12;

// What a master readies the bridge for (prepareTransfers) once it knows a
// frame's size: the request of `pixelBytes` bytes of pixels, with room for
// its parameter text, and the reply, which is smaller.
constexpr int64_t renderTransferBytes(int64_t pixelBytes) { return kRenderHeaderSize + 64 * 1024 + pixelBytes; }

// The most pixels (four bytes each) one render request carries beside
// `textBytes` of parameter text: what is left of a pump's slot.
int64_t renderPixelLimit(std::size_t textBytes);

// The head of an M2S_Render payload.
struct RenderHeader {
    int32_t width = 0;
    int32_t height = 0;
    int32_t scaleXNum = 1;
    int32_t scaleXDen = 1;
    int32_t scaleYNum = 1;
    int32_t scaleYDen = 1;
    int32_t time = 0;
    int32_t timeStep = 1;
    int32_t textLength = 0;
    uint8_t unread = 0;
    uint8_t bytesPerChannel = 1;
    uint8_t zero[2] = {0, 0};
};
static_assert(sizeof(RenderHeader) == kRenderHeaderSize);

// A render request checked against its own payload: every field that sizes
// or scales something is sane, and text and pixels lie inside the payload.
struct RenderRequestView {
    RenderHeader header;
    std::string_view text;  // the ParamValues text
    const char* pixels = nullptr;
    int64_t rowBytes = 0;   // width × 4 × bytes per channel
};

// Nothing when the payload is not a valid render request; `why` then says
// what is wrong.
std::optional<RenderRequestView> parseRenderRequest(const std::vector<char>& payload,
                                                    std::string* why = nullptr);

// A render request checked once, on arrival, together with the payload its
// view points into and the waiter its reply goes to: the receiver refuses
// what is not valid before a job starts, and the job draws from the same
// view. Neither copied nor moved (the view points into the payload).
class RenderRequest {
public:
    // Nothing when `payload` is not a valid render request; `why` then says
    // what is wrong.
    static std::unique_ptr<RenderRequest> parse(uint64_t token, std::vector<char> payload,
                                                std::string* why = nullptr);

    RenderRequest(const RenderRequest&) = delete;
    RenderRequest& operator=(const RenderRequest&) = delete;

    uint64_t token() const { return token_; }
    const RenderRequestView& view() const { return view_; }

private:
    RenderRequest(uint64_t token, std::vector<char> payload, const RenderRequestView& view);

    uint64_t token_;
    std::vector<char> payload_;
    RenderRequestView view_;
};

std::vector<char> makeRenderRequest(const RenderHeader& header, std::string_view text,
                                    const char* pixels, std::size_t pixelBytes);
// The status word of a render reply. The plug-ins copy the pixels only for
// RenderOk and treat every other value as a failed frame.
enum RenderStatus : int32_t {
    RenderOk = 0,
    RenderRefused = 1,     // not a valid render request, or no render job
    RenderOutOfMemory = 2, // an allocation failed while drawing
    RenderFailed = 3,      // any other failure while drawing
};

std::vector<char> makeRenderReply(int32_t status, const char* pixels, std::size_t pixelBytes);
// A reply's status, or nothing when it is too short to hold one.
std::optional<int32_t> renderReplyStatus(const std::vector<char>& payload);

std::vector<char> makeInt32Payload(int32_t value);
// S2M_Started: the pid as a zero-extended 64-bit value.
std::vector<char> makeStartedPayload(uint32_t pid);

struct ParamChangedRequest {
    int32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string_view text;
};
std::vector<char> makeParamChanged(int32_t id, int32_t width, int32_t height, std::string_view text);
std::optional<ParamChangedRequest> parseParamChanged(const std::vector<char>& payload);

std::string_view payloadText(const std::vector<char>& payload);

} // namespace Norvo::VRPC
