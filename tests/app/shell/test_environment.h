#pragma once
// A private home for one test: HOME and the XDG folders point into a fresh
// temporary folder (removed afterwards), and no display is set, so Qt draws
// offscreen and nothing is written into the real home.

#include "tests/support/temp_dir.h"

#include <string>

namespace Norvo::AppTest {

class TestHome {
public:
    TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The temporary folder; the home is its "home" folder.
    std::string path() const { return dir_.path().string(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Every file and folder below the home, relative to it, one a line, sorted.
    std::string listing() const;

private:
    Test::TempDir dir_;
};

bool fileExists(const std::string& path);
using Test::readFile;

} // namespace Norvo::AppTest
