#pragma once
// A drawing that finds no room: a small folder that holds an earlier
// drawing, and a picture of noise whose drawing is larger than the room the
// folder has left.

#include "tools/pictures/picture_file.h"

#include "tests/support/noise_picture.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <set>
#include <string>

namespace Norvo::Test {

class FullDiskDrawing {
public:
    // `earlier`: a picture file of less than half a megabyte, copied in as
    // the earlier drawing.
    FullDiskDrawing(const TempDir& dir, const std::string& earlier)
        : small_(dir, 1), picture_(dir.file("noise.png")), drawing_(small_.path() + "/" + kName)
    {
        if (!small_.mounted())
            return;
        Pictures::writePicture(noiseFrame(1000, 800), picture_);
        std::filesystem::copy_file(earlier, drawing_);
        before_ = readFile(drawing_);
    }

    // Mounting the small folder needs the privilege to.
    bool mounted() const { return small_.mounted(); }
    // The picture to draw, and where to write its drawing.
    const std::string& picture() const { return picture_; }
    const std::string& drawing() const { return drawing_; }
    // Whether the folder holds the earlier drawing as it was, and nothing else.
    bool keptAsItWas() const
    {
        return namesIn(small_.path()) == std::set<std::string>{kName} && readFile(drawing_) == before_;
    }

private:
    static constexpr const char* kName = "drawn.png";
    SmallFolder small_;
    std::string picture_, drawing_, before_;
};

} // namespace Norvo::Test
