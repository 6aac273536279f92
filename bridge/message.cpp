/*
 * Maps message numbers to names, and builds and checks the payloads the bridge carries. One table
 * holds the names: indexes 0–7 hold Msg_None through M2S_UpdateUI, and 8–13 hold the S2M range.
 * nameIndex folds both number ranges onto the table and is the only test of whether a type is
 * known. Fixed fields are read and written with memcpy, so payload offsets need no alignment.
 * parseRenderRequest checks a render payload and yields a view into it, and RenderRequest::parse
 * keeps that payload alive beside the view. The builders write the same layouts the parsers read.
 */
#include "message.h"

#include "pump.h"

#include <cstring>
#include <utility>

namespace Norvo::VRPC {
namespace {

struct NameEntry {
    const char* name;
    int length;
};

// Each length must equal its name's length, since messageName builds views from it without strlen.
constexpr NameEntry kNames[14] = {
    {"Msg_None", 8},         {"M2S_Handshake", 13},    {"M2S_Quit", 8},
    {"M2S_ParamsSetup", 15}, {"M2S_DoDialog", 12},     {"M2S_Render", 10},
    {"M2S_ParamChanged", 16}, {"M2S_UpdateUI", 12},    {"S2M_Started", 11},
    {"S2M_Exiting", 11},     {"S2M_Ok", 6},            {"S2M_Rendered", 12},
    {"S2M_ParamStr", 12},    {"S2M_ParamChanges", 16},
};

// Example: S2M_Ok (259) gives 259 − 257 + 8 = 10, which is "S2M_Ok". A number in the gap, such as
// 8 or 256, gives -1.
int nameIndex(int32_t type)
{
    if (type >= Msg_None && type <= M2S_UpdateUI)
        return type;
    if (type >= S2M_Started && type <= S2M_ParamChanges)
        return type - S2M_Started + 8;
    return -1;
}

} // namespace

std::string_view messageName(int32_t type)
{
    const int i = nameIndex(type);
    if (i < 0)
        return {};
    // The view refers to a string literal, so it stays valid for the whole program.
    return {kNames[i].name, static_cast<std::size_t>(kNames[i].length)};
}

bool isKnownMessageType(int32_t type) { return nameIndex(type) >= 0; }

int32_t minimumPayload(int32_t type)
{
    switch (type) {
    case M2S_Render: return kRenderHeaderSize;
    case M2S_ParamChanged: return kParamChangedHeadSize;
    case S2M_Rendered: return kRenderReplyHeadSize;
    // Types not listed need no fixed fields.
    default: return 0;
    }
}

int32_t readInt32(const char* p)
{
    int32_t v;
    // memcpy avoids unaligned access and aliasing; the byte order is the host's, which message.h
    // asserts is little-endian.
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t readUInt64(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeInt32(char* p, int32_t v) { std::memcpy(p, &v, sizeof v); }
void writeUInt64(char* p, uint64_t v) { std::memcpy(p, &v, sizeof v); }

std::optional<RenderRequestView> parseRenderRequest(const std::vector<char>& payload,
                                                    std::string* why)
{
    auto refuse = [why](const char* reason) -> std::optional<RenderRequestView> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (payload.size() < static_cast<std::size_t>(kRenderHeaderSize))
        return refuse("payload shorter than the render header");
    RenderRequestView view;
    // The header is copied out, so its fields are aligned and stay independent of the payload
    // buffer.
    std::memcpy(&view.header, payload.data(), kRenderHeaderSize);
    const RenderHeader& h = view.header;
    // The text length must be non-negative before it is compared with the bytes after the header.
    if (h.textLength < 0)
        return refuse("negative parameter text length");
    if (h.width <= 0 || h.height <= 0)
        return refuse("frame size not positive");
    if (h.bytesPerChannel != 1)
        return refuse("unsupported bytes per channel");
    if (h.scaleXNum <= 0 || h.scaleXDen <= 0 || h.scaleYNum <= 0 || h.scaleYDen <= 0)
        return refuse("scale ratio not positive");
    // This is always positive, because width > 0 and bytes per channel is 1, so the division below
    // never divides by zero. For example, width 1920 gives 7680.
    view.rowBytes = int64_t{h.width} * 4 * h.bytesPerChannel;
    // This cannot be negative, because the size check above guarantees at least 40 bytes.
    const int64_t afterHeader = static_cast<int64_t>(payload.size()) - kRenderHeaderSize;
    if (h.textLength > afterHeader)
        return refuse("parameter text longer than the payload");
    // Divide rather than multiply: rows × row bytes may not fit in 64 bits.
    if (int64_t{h.height} > (afterHeader - h.textLength) / view.rowBytes)
        return refuse("payload shorter than its header says");
    // Both views point into `payload` and are valid only while that buffer lives.
    view.text = std::string_view(payload.data() + kRenderHeaderSize, static_cast<std::size_t>(h.textLength));
    view.pixels = payload.data() + kRenderHeaderSize + h.textLength;
    return view;
}

RenderRequest::RenderRequest(uint64_t token, std::vector<char> payload, const RenderRequestView& view)
    : token_(token), payload_(std::move(payload)), view_(view)
{
}

std::unique_ptr<RenderRequest> RenderRequest::parse(uint64_t token, std::vector<char> payload,
                                                    std::string* why)
{
    const std::optional<RenderRequestView> view = parseRenderRequest(payload, why);
    if (!view)
        return nullptr;
    // A moved vector keeps its buffer, so the view still points into it.
    return std::unique_ptr<RenderRequest>(new RenderRequest(token, std::move(payload), *view));
}

int64_t renderPixelLimit(std::size_t textBytes)
{
    // The slot limit comes from pump.h. Whatever is left after the header and text is divided by
    // four bytes per pixel, and the result is 0 when the text fills the slot.
    const int64_t room = int64_t(kDataLimit) - kRenderHeaderSize - int64_t(textBytes);
    return room > 0 ? room / 4 : 0;
}

std::vector<char> makeRenderRequest(const RenderHeader& header, std::string_view text,
                                    const char* pixels, std::size_t pixelBytes)
{
    RenderHeader h = header;
    // The header's textLength is always overwritten from `text`, whatever the caller set.
    h.textLength = static_cast<int32_t>(text.size());
    std::vector<char> out(kRenderHeaderSize + text.size() + pixelBytes);
    std::memcpy(out.data(), &h, kRenderHeaderSize);
    if (!text.empty())
        std::memcpy(out.data() + kRenderHeaderSize, text.data(), text.size());
    if (pixelBytes)
        std::memcpy(out.data() + kRenderHeaderSize + text.size(), pixels, pixelBytes);
    return out;
}

std::vector<char> makeRenderReply(int32_t status, const char* pixels, std::size_t pixelBytes)
{
    // The buffer is zero-filled, so the four bytes after the status are zero.
    std::vector<char> out(kRenderReplyHeadSize + pixelBytes, 0);
    writeInt32(out.data(), status);
    if (pixelBytes)
        std::memcpy(out.data() + kRenderReplyHeadSize, pixels, pixelBytes);
    return out;
}

std::optional<int32_t> renderReplyStatus(const std::vector<char>& payload)
{
    if (payload.size() < static_cast<std::size_t>(kRenderReplyHeadSize))
        return std::nullopt;
    // Only the status is read here; any pixels start at byte 8.
    return readInt32(payload.data());
}

std::vector<char> makeInt32Payload(int32_t value)
{
    std::vector<char> out(4);
    writeInt32(out.data(), value);
    return out;
}

std::vector<char> makeStartedPayload(uint32_t pid)
{
    std::vector<char> out(8);
    // The 32-bit pid widens to 64 bits with zero high bytes.
    writeUInt64(out.data(), pid);
    return out;
}

std::vector<char> makeParamChanged(int32_t id, int32_t width, int32_t height, std::string_view text)
{
    std::vector<char> out(kParamChangedHeadSize + text.size());
    writeInt32(out.data(), id);
    writeInt32(out.data() + 4, width);
    writeInt32(out.data() + 8, height);
    if (!text.empty())
        std::memcpy(out.data() + kParamChangedHeadSize, text.data(), text.size());
    return out;
}

std::optional<ParamChangedRequest> parseParamChanged(const std::vector<char>& payload)
{
    if (payload.size() < static_cast<std::size_t>(kParamChangedHeadSize))
        return std::nullopt;
    ParamChangedRequest r;
    r.id = readInt32(payload.data());
    r.width = readInt32(payload.data() + 4);
    r.height = readInt32(payload.data() + 8);
    // The text is every byte after the 12-byte head and points into `payload`. The id, width and
    // height are not checked here.
    r.text = std::string_view(payload.data() + kParamChangedHeadSize,
                              payload.size() - kParamChangedHeadSize);
    return r;
}

std::string_view payloadText(const std::vector<char>& payload)
{
    // A view of the raw bytes, with no terminator; it is valid only while `payload` lives.
    return std::string_view(payload.data(), payload.size());
}

} // namespace Norvo::VRPC
