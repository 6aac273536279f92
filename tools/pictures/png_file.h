#pragma once
// PNG files to and from frames in the bridge's pixel layout.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/picture_file.h"

#include "engine/common/planes.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvo::Pictures::Detail {

bool looksLikePng(ByteView file);
// The size in the header of a PNG file whose first kPngHeadBytes bytes are
// `head`; nothing when they are no PNG's head.
constexpr std::size_t kPngHeadBytes = 24;
std::optional<std::pair<int, int>> pngSize(ByteView head);
// Throws std::runtime_error, with libpng's reason, when the file is not a
// PNG libpng can read.
void decodePng(ByteView file, const PixelRoom& room);
// A file's bytes in pieces to write one after another, and the memory the
// pieces lie in (moving it keeps them valid).
struct FilePieces {
    std::vector<ByteView> pieces;
    std::vector<unsigned char> head, tail;
    Norvo::Detail::Plane<unsigned char> memory;
};

// The whole PNG file: fastest zlib level, "up" filter, bands of rows
// compressed at once on the worker pool.
FilePieces encodePng(const unsigned char* pixels, int width, int height, int rowBytes);

} // namespace Norvo::Pictures::Detail
