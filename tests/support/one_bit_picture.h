#pragma once
// A picture small on disk and large once read, for what a host must refuse
// or cannot hold: one bit a pixel, saved in the format its name says (a PNG
// keeps one bit a pixel, a JPEG is grey).

#include <QImage>
#include <QString>

#include <string>

namespace Norvo::Test {

inline bool saveOneBitPicture(const std::string& path, int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.fill(0);
    return picture.save(QString::fromStdString(path));
}

} // namespace Norvo::Test
