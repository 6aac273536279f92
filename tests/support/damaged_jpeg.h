#pragma once
// JPEG files damaged as files are: cut short, with stray bytes between two
// markers (which libjpeg only warns about), without their end marker.

#include <string>
#include <vector>

namespace Norvo::Test {

// Where the marker after a JPEG file's first segment (the one after its
// start marker) begins.
inline std::size_t secondMarkerOf(const std::string& jpeg)
{
    return 4 + (std::size_t(static_cast<unsigned char>(jpeg[4])) << 8 | static_cast<unsigned char>(jpeg[5]));
}

// Three stray bytes before the second marker: a harmless warning.
inline std::string withStrayBytes(const std::string& jpeg)
{
    std::string damaged = jpeg;
    damaged.insert(secondMarkerOf(jpeg), "\x01\x02\x03", 3);
    return damaged;
}

// The first `part` of the file.
inline std::string cutShort(const std::string& jpeg, double part)
{
    return jpeg.substr(0, std::size_t(double(jpeg.size()) * part));
}

// Cut inside the segment of its second marker, in its head.
inline std::string cutInItsHead(const std::string& jpeg) { return jpeg.substr(0, secondMarkerOf(jpeg) + 20); }

// All but its 2-byte end marker.
inline std::string withoutEndMarker(const std::string& jpeg) { return jpeg.substr(0, jpeg.size() - 2); }

// What a host does with a damaged JPEG: draws it when every row is there,
// else refuses it with libjpeg's reason.
struct DamagedJpeg {
    const char* what;
    std::string bytes;
    std::string reason; // why it is refused, or nothing when it is drawn
};

// The damages a host is tried with, of the whole JPEG `whole`.
inline std::vector<DamagedJpeg> damagedJpegs(const std::string& whole)
{
    return {
        {"without its end marker", withoutEndMarker(whole), ""},
        {"with a harmless warning", withStrayBytes(whole), ""},
        {"cut behind a harmless warning", cutShort(withStrayBytes(whole), 0.5), "Premature end of JPEG file"},
        {"cut in its head", cutInItsHead(whole), "Premature end of JPEG file"},
    };
}

} // namespace Norvo::Test
