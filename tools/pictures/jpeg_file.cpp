#include "tools/pictures/jpeg_file.h"

#include <turbojpeg.h>

#include <memory>
#include <stdexcept>

namespace Norvo::Pictures::Detail {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

} // namespace

bool looksLikeJpeg(ByteView file)
{
    return file.size() >= 3 && file[0] == 0xff && file[1] == 0xd8 && file[2] == 0xff;
}

bool decodeJpeg(ByteView file, const PixelRoom& room)
{
    const Handle handle(tjInitDecompress());
    if (!handle)
        return false;
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(handle.get(), file.data(), static_cast<unsigned long>(file.size()), &width, &height,
                            &subsampling, &colourSpace) != 0 ||
        width <= 0 || height <= 0 || colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK)
        return false;
    // The alpha byte of every decoded pixel is 255.
    if (tjDecompress2(handle.get(), file.data(), static_cast<unsigned long>(file.size()), room(width, height), width,
                      width * 4, height, TJPF_ARGB, 0) == 0)
        return true;
    // Data that ends before the picture does is only a warning to libjpeg,
    // which fills the rest with grey: "Premature end of JPEG file", or
    // "Corrupt JPEG data: premature end of data segment" when a marker comes
    // first. Other warnings leave the picture to Qt.
    const std::string why = tjGetErrorStr2(handle.get());
    for (const char* end : {"Premature end", "premature end"})
        if (why.find(end) != std::string::npos)
            throw std::runtime_error(why);
    return false;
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
