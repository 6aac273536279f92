#pragma once
// Picture files read into and written from frames in the bridge's pixel
// layout (alpha, red, green, blue), without a detour through other layouts.
// PNG goes through libpng and zlib, JPEG through libjpeg-turbo; any other
// format Qt reads is read through Qt.
//
// Written PNG files use the fastest zlib level with the "up" row filter,
// compressed in bands of rows on all cores (one standard PNG stream); a
// picture whose every pixel is opaque is stored without its alpha channel.
// JPEG files are written at quality 90 with 4:2:0 chroma.

#include "tools/pictures/frame.h"

#include <QSize>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Norvo::Pictures {

// How written files are compressed, in words, for the programs' usage texts.
extern const char* const kPictureCompression;

// The picture at `path` (PNG and JPEG by their contents, else whatever Qt
// reads). Throws std::runtime_error when it cannot be read, with libpng's or
// libjpeg's reason for a PNG or JPEG file: one cut short is never read
// (a JPEG that lacks only its end marker, after all its picture's data, is).
ArgbFrame readPicture(const std::string& path);
// The same into the room `room` gives, which need not be cleared: every
// byte of it is written. Also throws whatever `room` throws.
void readPicture(const std::string& path, const PixelRoom& room);

// The picture's size as its file's head tells it (read by this library for
// PNG and JPEG, else by Qt), without decoding it; an invalid size when the
// head does not tell or `path` is not a regular file (whose head a pipe would
// give only once, and a device perhaps never).
QSize pictureSize(const std::string& path);

// Whether writePicture writes pictures of the type a name's suffix `type`
// (lower case, such as "png") stands for.
bool writesType(const std::string& type);

// What keeps writePicture from writing `path`, in words, to be told before
// any drawing is made: a folder or anything else that is not a regular file,
// a name without a picture type, a type it cannot write, a file or folder
// this process may not write; empty when nothing does.
std::string whyNotWritable(const std::string& path);

// Runs `step`, which puts a file written whole in the place of the one at
// its path (it syncs and renames it), and returns true; or does not run it,
// leaving that file as it is, and returns false. A caller holds off what
// would end the process between a sync and a rename.
using PutInPlace = std::function<bool(const std::function<void()>& step)>;

// What writePicture throws when it cannot write `path`: "cannot write
// <path>: <reason>", and the reason alone.
struct WriteFailed : std::runtime_error {
    WriteFailed(const std::string& path, const std::string& reason, const std::string& more = "");
    std::string reason;
};

// Writes width x height pixels, rows rowBytes apart, to `path`: PNG for a
// name ending in ".png", JPEG for ".jpg" or ".jpeg" (any case), else through
// Qt by the name's suffix. The file takes the place of the one at `path`
// only once it is written whole (see replace_file.h), through `putInPlace`
// when one is given. Throws WriteFailed when it cannot write or `putInPlace`
// declines; the file at `path` is then as it was.
void writePicture(const unsigned char* pixels, int width, int height, int rowBytes, const std::string& path,
                  const PutInPlace& putInPlace = {});
void writePicture(const ArgbFrame& frame, const std::string& path, const PutInPlace& putInPlace = {});

// What writePicture throws when it failed while writing over the file at
// the path in place (see replace_file.h), after it had changed some of its
// bytes: that file is damaged, and the message says so.
struct FileDamaged : WriteFailed {
    FileDamaged(const std::string& path, const std::string& reason);
};

// The files that writes under way are writing over in place and have changed
// bytes of, by the paths they were found at: each is damaged should the
// process end before its write does.
std::vector<std::string> filesPartWritten();

// Removes the new files of the writes under way that have a name beside the
// file they replace, and keeps any write from naming one from now on: for a
// process that ends at once, without waiting for its writes.
void removeUnfinishedFiles();

} // namespace Norvo::Pictures
