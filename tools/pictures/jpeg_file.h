#pragma once
// JPEG files to and from frames in the bridge's pixel layout, through
// libjpeg-turbo: read through its libjpeg interface, written through
// TurboJPEG.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/picture_file.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Norvo::Pictures::Detail {

constexpr int kJpegQuality = 90;

bool looksLikeJpeg(ByteView file);
// The size in the head of the JPEG file `file` reads from, read by libjpeg
// up to the picture's data, without a word on standard error; nothing when
// it cannot read the head (the file ends within it, say).
std::optional<std::pair<int, int>> jpegSize(std::FILE* file);
// False when libjpeg cannot decode the file into this layout (a CMYK
// picture). Throws std::runtime_error with libjpeg's reason when it cannot
// read the file, and when it would make rows up, which it only warns about
// and fills with grey: the file ends before the picture's data does ("Premature
// end of JPEG file"), or a marker comes within it. A file that lacks only
// its end marker, after all of the picture's data, is read. libjpeg's
// warnings go nowhere.
bool decodeJpeg(ByteView file, const PixelRoom& room);
// Throws std::runtime_error.
std::vector<unsigned char> encodeJpeg(const unsigned char* pixels, int width, int height, int rowBytes);

} // namespace Norvo::Pictures::Detail
