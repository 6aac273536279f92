#pragma once
// Picture formats other than PNG and JPEG, read and written by Qt. Programs
// linking the picture library have them through Qt Gui directly; the test
// hosts, which start without Qt Gui, load them from a module beside their
// code the first time a picture needs them.

#include "tools/pictures/byte_view.h"
#include "tools/pictures/frame.h"

#include <QSize>

#include <string>
#include <vector>

namespace Norvo::Pictures::Detail {

struct OtherFormats {
    // False when Qt cannot read the file. Throws std::bad_alloc when there
    // is no memory, and whatever `room` throws.
    bool (*read)(ByteView file, const PixelRoom& room);
    // The file of a picture of the type a lower-case name suffix stands for,
    // in `file`; false when Qt cannot make it.
    bool (*encode)(const unsigned char* pixels, int width, int height, int rowBytes, const std::string& type,
                   std::vector<unsigned char>* file);
    // The size the file's head tells, else an invalid one.
    QSize (*size)(const std::string& path);
    // Whether Qt writes the type a lower-case name suffix stands for.
    bool (*writes)(const std::string& type);
};

// Null when they cannot be had (the module is not where it belongs).
const OtherFormats* otherFormats();

// What the module gives its loader.
using OtherFormatsEntry = const OtherFormats* (*)();
constexpr const char* kOtherFormatsEntry = "linecastOtherFormats";

} // namespace Norvo::Pictures::Detail
