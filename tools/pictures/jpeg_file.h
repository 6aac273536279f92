#pragma once
// JPEG files to and from frames in the bridge's pixel layout, through
// libjpeg-turbo.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/picture_file.h"

#include <string>
#include <vector>

namespace Norvo::Pictures::Detail {

constexpr int kJpegQuality = 90;

bool looksLikeJpeg(ByteView file);
// False when libjpeg-turbo cannot decode the file into this layout (a CMYK
// picture, say). Throws std::runtime_error with libjpeg's reason when the
// file ends before its picture does.
bool decodeJpeg(ByteView file, const PixelRoom& room);
// Throws std::runtime_error.
std::vector<unsigned char> encodeJpeg(const unsigned char* pixels, int width, int height, int rowBytes);

} // namespace Norvo::Pictures::Detail
