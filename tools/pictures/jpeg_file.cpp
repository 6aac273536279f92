#include "tools/pictures/jpeg_file.h"

// libjpeg's headers need the standard C types first.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <stdexcept>

namespace Norvo::Pictures::Detail {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A decompression through libjpeg, with what it learns beside the picture.
// libjpeg leaves by longjmp on an error: back to the setjmp on `leave` of
// the function that reads, which reports the failure. Nothing between owns
// anything.
struct Reading {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf leave{};
    std::string error; // libjpeg's reason for the error that ended it
    // The source had no data left for what libjpeg asked and gave it an end
    // marker instead (the file ends early).
    bool ranOut = false;
    // The decoder met a marker (that end marker, or a stray one) within a
    // scan's data before the data it needed, and filled in zeros: the rows
    // from there on are grey.
    bool dataMissing = false;
    // The components a scan of the file carried, one bit each (a sequential
    // file may send each in a scan of its own).
    unsigned scanned = 0;
    jpeg_progress_mgr progress{};
    boolean (*fillFromMemory)(j_decompress_ptr) = nullptr;

    Reading()
    {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = leaveOnError;
        errors.emit_message = noteMessage;
        jpeg_create_decompress(&info);
        info.client_data = this;
        progress.progress_monitor = noteScan;
        info.progress = &progress;
    }
    ~Reading() { jpeg_destroy_decompress(&info); }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    static Reading& of(j_common_ptr info) { return *static_cast<Reading*>(info->client_data); }

    // libjpeg's text for its message `code`.
    std::string text(int code)
    {
        errors.msg_code = code;
        char text[JMSG_LENGTH_MAX];
        (*errors.format_message)(reinterpret_cast<j_common_ptr>(&info), text);
        return text;
    }

    // Why the picture cannot be read: that it ends early, else libjpeg's
    // error, else that data was missing within it.
    std::string reason()
    {
        if (ranOut)
            return text(JWRN_JPEG_EOF);
        if (!error.empty())
            return error;
        return text(JWRN_HIT_MARKER);
    }

    // Whether rows of the picture were made up: data was missing within a
    // scan, a component had no scan (the file ended before a sequential
    // picture sent its last component), or the file ended before a
    // progressive picture's scans had sent every coefficient. A file that
    // ends just before its end marker, with all the picture's data, has none
    // made up.
    bool rowsMadeUp() const
    {
        if (dataMissing || scanned != (1u << info.num_components) - 1)
            return true;
        if (!ranOut || !info.progressive_mode || !info.coef_bits)
            return false;
        for (int component = 0; component < info.num_components; ++component)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (info.coef_bits[component][k] != 0)
                    return true;
        return false;
    }

    static void leaveOnError(j_common_ptr info)
    {
        Reading& reading = of(info);
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        reading.error = text;
        std::longjmp(reading.leave, 1);
    }

    // Warnings are noted, never printed: the caller says what matters.
    static void noteMessage(j_common_ptr info, int level)
    {
        if (level >= 0)
            return;
        ++info->err->num_warnings;
        if (info->err->msg_code == JWRN_HIT_MARKER)
            of(info).dataMissing = true;
    }

    // libjpeg calls its progress monitor before it takes in more of the
    // file: the first time after each scan's head, whose components are
    // then the current ones.
    static void noteScan(j_common_ptr common)
    {
        const auto* info = reinterpret_cast<j_decompress_ptr>(common);
        for (int i = 0; i < info->comps_in_scan; ++i)
            of(common).scanned |= 1u << info->cur_comp_info[i]->component_index;
    }

    // The memory source's own fill, which is asked only once the file is
    // used up: it gives libjpeg an end marker.
    static boolean fillPastTheEnd(j_decompress_ptr info)
    {
        Reading& reading = of(reinterpret_cast<j_common_ptr>(info));
        reading.ranOut = true;
        return reading.fillFromMemory(info);
    }
};

} // namespace

bool looksLikeJpeg(ByteView file)
{
    return file.size() >= 3 && file[0] == 0xff && file[1] == 0xd8 && file[2] == 0xff;
}

std::optional<std::pair<int, int>> jpegSize(std::FILE* file)
{
    Reading reading;
    if (setjmp(reading.leave))
        return std::nullopt;
    jpeg_stdio_src(&reading.info, file);
    jpeg_read_header(&reading.info, TRUE);
    return std::make_pair(int(reading.info.image_width), int(reading.info.image_height));
}

bool decodeJpeg(ByteView file, const PixelRoom& room)
{
    Reading reading;
    if (setjmp(reading.leave))
        throw std::runtime_error(reading.reason());
    jpeg_decompress_struct& info = reading.info;
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    reading.fillFromMemory = info.src->fill_input_buffer;
    info.src->fill_input_buffer = Reading::fillPastTheEnd;
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        return false;
    // The alpha byte of every decoded pixel is 255.
    info.out_color_space = JCS_EXT_ARGB;
    const std::size_t rowBytes = std::size_t(info.image_width) * 4;
    unsigned char* pixels = room(int(info.image_width), int(info.image_height));
    jpeg_start_decompress(&info);
    JSAMPROW rows[16];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION count = std::min<JDIMENSION>(16, info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + (info.output_scanline + i) * rowBytes;
        jpeg_read_scanlines(&info, rows, count);
    }
    if (reading.rowsMadeUp())
        throw std::runtime_error(reading.reason());
    return true;
}

std::vector<unsigned char> encodeJpeg(const unsigned char* pixels, int width, int height, int rowBytes)
{
    const Handle handle(tjInitCompress());
    if (!handle)
        throw std::runtime_error("cannot start libjpeg-turbo");
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle.get(), pixels, width, rowBytes, height, TJPF_ARGB, &jpeg, &size, TJSAMP_420,
                    kJpegQuality, TJFLAG_FASTDCT) != 0) {
        tjFree(jpeg);
        throw std::runtime_error(std::string("cannot compress the picture: ") + tjGetErrorStr2(handle.get()));
    }
    std::vector<unsigned char> out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

} // namespace Norvo::Pictures::Detail
