#pragma once
// JPEG files damaged as files are: cut short, with stray bytes between two
// markers (which libjpeg only warns about), without their end marker; and
// one sent a component at a time, cut before its last.

// libjpeg's headers need the standard C types first.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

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

// All before its last scan.
inline std::string beforeItsLastScan(const std::string& jpeg) { return jpeg.substr(0, jpeg.rfind("\xff\xda")); }

// The same picture sent as a sequential file of a scan for each component,
// one after another (as "jpegtran -scans" makes it), through libjpeg,
// without decoding it.
inline std::string scanPerComponent(const std::string& jpeg)
{
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    jpeg_error_mgr errors{};
    in.err = out.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_copy_critical_parameters(&in, &out);
    std::vector<jpeg_scan_info> scans(std::size_t(out.num_components));
    for (int c = 0; c < out.num_components; ++c)
        scans[std::size_t(c)] = {1, {c}, 0, 63, 0, 0};
    out.scan_info = scans.data();
    out.num_scans = out.num_components;
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &bytes, &size);
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    std::string file(reinterpret_cast<const char*>(bytes), size);
    std::free(bytes);
    return file;
}

// All but its 2-byte end marker.
inline std::string withoutEndMarker(const std::string& jpeg) { return jpeg.substr(0, jpeg.size() - 2); }

// What a host does with a damaged JPEG: draws it when every row is there,
// else refuses it with libjpeg's reason (a component never sent would be
// made up too).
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
        {"sent a component at a time", scanPerComponent(whole), ""},
        {"sent a component at a time, cut before its last", beforeItsLastScan(scanPerComponent(whole)),
         "Premature end of JPEG file"},
    };
}

} // namespace Norvo::Test
