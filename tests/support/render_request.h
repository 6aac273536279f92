#pragma once
// Render request payloads for the render jobs' tests: a small frame whose
// pixels are a gradient with alpha 200, and the same cut short or with its
// header changed after it was built.

#include "bridge/message.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Norvo::Test {

// The payload of a request for a w x h frame (bytes per channel 1, scale
// 1/1) holding `text` and pixels of a gradient with alpha 200; `change`
// then edits the header as it stands in the payload.
inline std::vector<char> renderRequest(int w, int h, const std::string& text = "",
                                       const std::function<void(VRPC::RenderHeader&)>& change = {})
{
    VRPC::RenderHeader header;
    header.width = w;
    header.height = h;
    std::vector<char> pixels(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<char>(i % 4 == 0 ? 200 : (i * 37) % 256);
    auto payload = VRPC::makeRenderRequest(header, text, pixels.data(), pixels.size());
    if (change) {
        std::memcpy(&header, payload.data(), sizeof header);
        change(header);
        std::memcpy(payload.data(), &header, sizeof header);
    }
    return payload;
}

// `payload` without its last `bytes` bytes.
inline std::vector<char> cutShort(std::vector<char> payload, std::size_t bytes)
{
    payload.resize(payload.size() - bytes);
    return payload;
}

} // namespace Norvo::Test
