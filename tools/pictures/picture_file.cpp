/*
 * Reads and writes picture files for frames in alpha, red, green, blue order. Reading loads the
 * whole file into memory once. It tries PNG, then JPEG, by their leading bytes, and otherwise
 * falls back to the Qt formats module, which otherFormats loads on first use and which may be
 * absent. Writing picks the encoder by the lower-cased name suffix and hands the encoded bytes to
 * replaceFile. Any encoder failure becomes a WriteFailed naming the path, and whyNotWritable makes
 * the same suffix and target checks beforehand.
 */
#include "tools/pictures/picture_file.h"

#include "tools/pictures/jpeg_file.h"
#include "tools/pictures/other_formats.h"
#include "tools/pictures/png_file.h"
#include "tools/pictures/replace_file.h"
#include "tools/pictures/target_file.h"

#include "engine/common/planes.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Norvo::Pictures {
namespace {

// Closes the stream when a File leaves scope, so each early throw or return still closes what
// fopen opened.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A picture file's bytes, in memory of large pages when there are many:
// read once, into memory that costs one fault per large page rather than
// one per small one.
struct WholeFile {
    Norvo::Detail::Plane<unsigned char> memory;
    // The bytes actually read; memory may hold more room than this.
    std::size_t size = 0;
    Detail::ByteView bytes() const { return {memory.get(), size}; }
};

// Follows symbolic links, as stat does; false for a missing path as well as for a pipe, device or
// folder.
bool isRegularFile(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Throws std::runtime_error when the file cannot be opened or a read fails.
WholeFile readWhole(const std::string& path)
{
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("cannot read the picture " + path);
    // Room for one byte more than a regular file holds, so that its end is
    // seen in one read; anything else grows the room as it comes.
    struct stat status{};
    // A 1000-byte file gets 1001 bytes, so the first fread returns 1000, which is less than 1001,
    // and the loop ends at once; a pipe or an empty file starts at 65536.
    std::size_t room = ::fstat(::fileno(file.get()), &status) == 0 && status.st_size > 0
                           ? std::size_t(status.st_size) + 1
                           : std::size_t(1) << 16;
    WholeFile whole;
    whole.memory = Norvo::Detail::newPlane<unsigned char>(room);
    for (;;) {
        whole.size += std::fread(whole.memory.get() + whole.size, 1, room - whole.size, file.get());
        // A short read means end of file or an error; ferror below tells which.
        if (whole.size < room)
            break;
        // Doubling keeps the bytes copied to about the file's size in all.
        auto larger = Norvo::Detail::newPlane<unsigned char>(room * 2);
        std::memcpy(larger.get(), whole.memory.get(), whole.size);
        whole.memory = std::move(larger);
        room *= 2;
    }
    if (std::ferror(file.get()))
        throw std::runtime_error("cannot read the picture " + path);
    return whole;
}

// The text after the last dot of the last path component, lower-cased: "a.PNG" gives "png", while
// "dir.d/file" and "file." give an empty string.
std::string lowerSuffix(const std::string& path)
{
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return suffix;
}

} // namespace

// reason keeps the cause alone, for callers that show it without the path; more goes only into the
// message.
WriteFailed::WriteFailed(const std::string& path, const std::string& reason, const std::string& more)
    : std::runtime_error("cannot write " + path + ": " + reason + more), reason(reason)
{
}

FileDamaged::FileDamaged(const std::string& path, const std::string& reason)
    : WriteFailed(path, reason, "; the file there is damaged: it was written over in part")
{
}

// These words are kept by hand: they describe the zlib level and row filter in png_file.cpp and
// kJpegQuality, and nothing checks them against those.
const char* const kPictureCompression =
    "PNG files are written with zlib's fastest level and the \"up\" row filter, in bands of rows "
    "compressed on all cores (without the alpha channel when every pixel is opaque); JPEG files at "
    "quality 90 with 4:2:0 chroma";

ArgbFrame readPicture(const std::string& path)
{
    ArgbFrame frame;
    readPicture(path, roomIn(frame));
    return frame;
}

void readPicture(const std::string& path, const PixelRoom& room)
{
    // The decoders and Qt all read these same bytes, so the file is read from disk only once.
    const WholeFile file = readWhole(path);
    const Detail::ByteView bytes = file.bytes();
    // Only libpng's and libjpeg's std::runtime_error get the path prefixed; std::bad_alloc and
    // whatever room throws pass through unchanged.
    try {
        if (Detail::looksLikePng(bytes)) {
            Detail::decodePng(bytes, room);
            return;
        }
        // A JPEG that decodeJpeg cannot decode into this layout, such as a CMYK one, returns false
        // and is handed to Qt instead.
        if (Detail::looksLikeJpeg(bytes) && Detail::decodeJpeg(bytes, room))
            return;
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot read the picture " + path + ": " + e.what());
    }
    // A file that neither library reads, or a missing module, ends in the plain message without a
    // reason.
    const Detail::OtherFormats* others = Detail::otherFormats();
    if (!others || !others->read(bytes, room))
        throw std::runtime_error("cannot read the picture " + path);
}

QSize pictureSize(const std::string& path)
{
    if (!isRegularFile(path))
        return QSize();
    // A file shorter than kPngHeadBytes shrinks head to what was read, and pngSize then declines
    // it.
    std::vector<unsigned char> head(Detail::kPngHeadBytes);
    if (const File file{std::fopen(path.c_str(), "rb")}) {
        head.resize(std::fread(head.data(), 1, head.size(), file.get()));
        if (const auto size = Detail::pngSize(head))
            return QSize(size->first, size->second);
        // The JPEG size can lie past any fixed head, so libjpeg rereads the stream from its start.
        if (Detail::looksLikeJpeg(head)) {
            std::rewind(file.get());
            const auto size = Detail::jpegSize(file.get());
            return size ? QSize(size->first, size->second) : QSize();
        }
    }
    // Also reached when fopen fails, leaving Qt to give an invalid size.
    const Detail::OtherFormats* others = Detail::otherFormats();
    return others ? others->size(path) : QSize();
}

bool writesType(const std::string& type)
{
    // This library encodes these three itself; only other suffixes need the module.
    if (type == "png" || type == "jpg" || type == "jpeg")
        return true;
    const Detail::OtherFormats* others = Detail::otherFormats();
    return others && others->writes(type);
}

std::string whyNotWritable(const std::string& path)
{
    namespace fs = std::filesystem;
    // A path that cannot be examined is not taken for a folder; the later checks give the reason.
    std::error_code ignored;
    if (fs::is_directory(path, ignored))
        return "it is a folder";
    const std::string type = lowerSuffix(path);
    if (type.empty())
        return "name it with the type of picture to write, such as .png";
    if (!writesType(type))
        return "pictures of type \"" + type + "\" cannot be written";
    // The drawing replaces the file there, or is written over it in place
    // (see replace_file.h): either needs what the kernel's own open for
    // writing needs, which the write asks again as it puts the drawing in
    // place.
    try {
        const Detail::TargetFile target = Detail::fileReplacedBy(path);
        const std::optional<struct stat> status = Detail::statusOf(target);
        // A file that does not exist yet passes; only an existing file that is not regular is
        // refused.
        if (status && !S_ISREG(status->st_mode))
            return "it is not a regular file";
        // Without a status there is no file yet, so the refusal concerns the folder and the
        // message names it.
        if (const int why = Detail::whyNotToWrite(target, status); why != 0)
            return (status ? "" : "the folder " + target.folderPath + ": ") + std::strerror(why);
    } catch (const Detail::FolderNotOpened& e) {
        return "the folder " + e.folder + ": " + e.code().message();
    } catch (const std::system_error& e) {
        return e.code().message();
    }
    return {};
}

void writePicture(const unsigned char* pixels, int width, int height, int rowBytes, const std::string& path,
                  const PutInPlace& putInPlace)
{
    const std::string suffix = lowerSuffix(path);
    try {
        if (suffix == "png") {
            // The pieces point into the returned value's own memory, which lives until this full
            // expression ends, after replaceFile returns.
            Detail::replaceFile(path, Detail::encodePng(pixels, width, height, rowBytes).pieces, putInPlace);
        } else if (suffix == "jpg" || suffix == "jpeg") {
            Detail::replaceFile(path, {Detail::encodeJpeg(pixels, width, height, rowBytes)}, putInPlace);
        } else {
            // Any other suffix, an empty one included, goes to Qt, which declines what it cannot
            // write.
            const Detail::OtherFormats* others = Detail::otherFormats();
            std::vector<unsigned char> file;
            if (!others || !others->encode(pixels, width, height, rowBytes, suffix, &file))
                throw WriteFailed(path, "pictures of type \"" + suffix + "\" cannot be written");
            Detail::replaceFile(path, {file}, putInPlace);
        }
    } catch (const WriteFailed&) {
        throw;
    } catch (const std::runtime_error& e) {
        // The encoder's reason.
        throw WriteFailed(path, e.what());
    }
}

void writePicture(const ArgbFrame& frame, const std::string& path, const PutInPlace& putInPlace)
{
    writePicture(frame.data(), frame.width, frame.height, frame.rowBytes(), path, putInPlace);
}

} // namespace Norvo::Pictures
