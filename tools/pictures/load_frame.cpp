/*
 * Reads a picture into a frame and, when asked, scales it smoothly to another size.
 */
#include "tools/pictures/argb_frame.h"

#include "tools/pictures/picture_file.h"

namespace Norvo::Pictures {

ArgbFrame loadArgbFrame(const std::string& path, int width, int height)
{
    ArgbFrame frame = readPicture(path);
    // A zero or negative size keeps the picture as read.
    if (width <= 0 || height <= 0 || (frame.width == width && frame.height == height))
        return frame;
    return argbFromImage(imageFromArgb(frame).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace Norvo::Pictures
