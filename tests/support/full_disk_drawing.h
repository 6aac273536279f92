#pragma once
// A drawing that finds no room: a small folder that holds an earlier
// drawing, also mounted at a path elsewhere (as a container's volume is, so
// that it is written over in place), and a picture of noise whose drawing is
// larger than the room the folder has left.

#include "tools/pictures/picture_file.h"

#include "tests/support/bound_file.h"
#include "tests/support/noise_picture.h"
#include "tests/support/small_folder.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace Norvo::Test {

class FullDiskDrawing {
public:
    // `earlier`: a picture file of less than half a megabyte, copied in as
    // the earlier drawing.
    FullDiskDrawing(const TempDir& dir, const std::string& earlier)
        : small_(dir, 1), picture_(dir.file("noise.png")), drawing_(small_.path() + "/" + kName),
          mountedDrawing_(dir.file("mounted") + "/" + kName)
    {
        if (!small_.mounted())
            return;
        Pictures::writePicture(noiseFrame(1000, 800), picture_);
        std::filesystem::copy_file(earlier, drawing_);
        before_ = readFile(drawing_);
        std::filesystem::create_directory(dir.file("mounted"));
        writeFile(mountedDrawing_, "");
        bound_ = std::make_unique<BoundFile>(drawing_, mountedDrawing_);
    }

    // Mounting the small folder needs the privilege to.
    bool mounted() const { return small_.mounted(); }
    // The picture to draw, and where to write its drawing.
    const std::string& picture() const { return picture_; }
    const std::string& drawing() const { return drawing_; }
    // The earlier drawing mounted at a path elsewhere, to write it over in
    // place; empty when it could not be mounted.
    std::string mountedDrawing() const { return bound_ && bound_->mounted() ? mountedDrawing_ : ""; }
    // Whether the folder holds the earlier drawing as it was, and nothing
    // else, and the folder of the mounted path the mounted drawing alone.
    bool keptAsItWas() const
    {
        const std::string mounted = std::filesystem::path(mountedDrawing_).parent_path().string();
        return namesIn(small_.path()) == std::set<std::string>{kName} && readFile(drawing_) == before_ &&
               namesIn(mounted) == std::set<std::string>{kName};
    }

private:
    static constexpr const char* kName = "drawn.png";
    SmallFolder small_;
    std::string picture_, drawing_, mountedDrawing_, before_;
    std::unique_ptr<BoundFile> bound_;
};

} // namespace Norvo::Test
