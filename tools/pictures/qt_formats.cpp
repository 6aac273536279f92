// Qt's picture formats, linked into the picture library or, built as a
// module, loaded by the test hosts (see other_formats.h).

#include "tools/pictures/argb_frame.h"
#include "tools/pictures/other_formats.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

namespace Norvo::Pictures::Detail {
namespace {

// Qt picks the format from the bytes themselves; false when no installed Qt format reads them,
// else the picture is copied into `room` as ARGB.
bool read(ByteView file, const PixelRoom& room)
{
    QImage image;
    if (!image.loadFromData(file.data(), static_cast<int>(file.size())))
        return false;
    argbFromImage(image, room);
    return true;
}

// The picture is written whole into memory first, so `file` is left untouched when Qt cannot write
// `type`.
bool encode(const unsigned char* pixels, int width, int height, int rowBytes, const std::string& type,
            std::vector<unsigned char>* file)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, QByteArray::fromStdString(type)).write(imageFromArgb(pixels, width, height, rowBytes)))
        return false;
    file->assign(bytes.begin(), bytes.end());
    return true;
}

// Only the header is read; an unreadable file gives Qt's invalid size.
QSize size(const std::string& path) { return QImageReader(QString::fromStdString(path)).size(); }

bool writes(const std::string& type)
{
    return QImageWriter::supportedImageFormats().contains(QByteArray::fromStdString(type));
}

// The functions go in the order of the fields of OtherFormats.
const OtherFormats kQtFormats{read, encode, size, writes};

} // namespace

#ifdef LINECAST_QT_FORMATS_MODULE
// As a module, the table is found by this unmangled, visible name.
extern "C" __attribute__((visibility("default"))) const OtherFormats* linecastOtherFormats() { return &kQtFormats; }
#else
const OtherFormats* otherFormats() { return &kQtFormats; }
#endif

} // namespace Norvo::Pictures::Detail
