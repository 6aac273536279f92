// The OpenFX test host as a program: loads a plug-in bundle as a host does,
// makes one instance of its filter effect, optionally chooses a preset and
// sets parameters as a user would, draws a picture through it and unloads
// it, all within a time limit.
//
//   ofx-host [--bundle DIR] [--depth byte|short|float] [--rgb] [--preset NAME]
//            [--set ID=VALUE]... [--time-limit SECONDS] INPUT OUTPUT

#include "tests/plugins/ofx/host/ofx_host.h"

#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

struct Options {
    std::string bundle = OFX_BUNDLE;
    std::string depth = BitDepthByte;
    bool alpha = true;
    std::string preset;
    std::vector<std::pair<std::string, std::string>> values;
    int timeLimit = 120;
    std::string input;
    std::string output;
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--bundle" && hasValue) {
            o.bundle = argv[++i];
        } else if (a == "--depth" && hasValue) {
            const std::string d = argv[++i];
            if (d == "byte")
                o.depth = BitDepthByte;
            else if (d == "short")
                o.depth = BitDepthShort;
            else if (d == "float")
                o.depth = BitDepthFloat;
            else
                return std::nullopt;
        } else if (a == "--rgb") {
            o.alpha = false;
        } else if (a == "--preset" && hasValue) {
            o.preset = argv[++i];
        } else if (a == "--set" && hasValue) {
            const std::string v = argv[++i];
            const auto eq = v.find('=');
            if (eq == std::string::npos)
                return std::nullopt;
            o.values.emplace_back("P_" + v.substr(0, eq), v.substr(eq + 1));
        } else if (a == "--time-limit" && hasValue) {
            o.timeLimit = std::max(1, std::atoi(argv[++i]));
        } else if (!a.empty() && a[0] == '-') {
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

// Sets the value text on a parameter as its type reads it.
bool setValue(Param& p, const std::string& text)
{
    if (p.type == ParamTypeDouble)
        p.value[0] = std::atof(text.c_str());
    else if (p.type == ParamTypeBoolean)
        p.integer = text == "true" || text == "1";
    else if (p.type == ParamTypeChoice)
        p.integer = std::atoi(text.c_str()) - 1; // the description counts from 1
    else
        return false;
    return true;
}

// The choice parameter that offers `name`, set to it.
Param* choosePreset(TestHost& host, const std::string& name)
{
    for (const auto& p : host.instance().params.params) {
        if (p->type != ParamTypeChoice)
            continue;
        const auto options = p->props.strings(ParamPropChoiceOption);
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (options[i] == name) {
                p->integer = static_cast<int>(i);
                return p.get();
            }
        }
    }
    return nullptr;
}

int fail(const std::string& text)
{
    std::fprintf(stderr, "ofx-host: %s\n", text.c_str());
    return 1;
}

int run(const Options& o, TestHost& host)
{
    Norvo::Pictures::ArgbFrame picture;
    try {
        picture = Norvo::Pictures::readPicture(o.input);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    std::string why;
    if (!host.loadBinary(o.bundle, &why))
        return fail(o.bundle + ": " + why);
    if (const OfxStatus s = host.load(); s != StatOK)
        return fail("the plug-in did not load (status " + std::to_string(s) + ")");
    if (host.describe() != StatOK || host.describeInContext() != StatOK || host.createInstance() != StatOK) {
        for (const auto& m : host.messages())
            std::fprintf(stderr, "ofx-host: %s\n", m.text.c_str());
        return fail("the effect could not be described");
    }
    // The project is the picture's size, as a host gives it.
    host.setProjectSize(picture.width, picture.height);
    if (!o.preset.empty()) {
        Param* p = choosePreset(host, o.preset);
        if (!p)
            return fail("no preset named \"" + o.preset + "\"");
        host.userEdit(p->name);
    }
    std::vector<std::string> edited;
    for (const auto& [name, value] : o.values) {
        Param* p = host.param(name);
        if (!p || !setValue(*p, value))
            return fail("no value parameter " + name);
        edited.push_back(name);
    }
    if (!edited.empty())
        host.userEdits(edited);

    // The picture in the host's layout: rows bottom-up, the chosen depth.
    const OfxRectI bounds{0, 0, picture.width, picture.height};
    TestImage in = TestImage::make(o.depth, o.alpha, bounds);
    TestImage out = TestImage::make(o.depth, o.alpha, bounds);
    const double scale = in.channelBytes() == 1 ? 1 : in.channelBytes() == 2 ? 257 : 1 / 255.0;
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = picture.data() + std::size_t(picture.height - 1 - y) * picture.rowBytes();
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c)
                in.set(x, y, c, row[4 * x + 1 + c] * scale);
            if (o.alpha)
                in.set(x, y, 3, row[4 * x] * scale);
        }
    }
    if (const OfxStatus s = host.render(0, bounds, in, out); s != StatOK)
        return fail("the frame was not drawn (status " + std::to_string(s) + ")");
    Norvo::Pictures::ArgbFrame drawn;
    drawn.width = picture.width;
    drawn.height = picture.height;
    drawn.pixels.resize(picture.pixels.size());
    for (int y = 0; y < picture.height; ++y) {
        unsigned char* row = drawn.data() + std::size_t(picture.height - 1 - y) * drawn.rowBytes();
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 0; c < 3; ++c)
                row[4 * x + 1 + c] = static_cast<unsigned char>(std::lround(out.get(x, y, c) / scale));
            row[4 * x] = o.alpha ? static_cast<unsigned char>(std::lround(out.get(x, y, 3) / scale)) : 255;
        }
    }
    try {
        Norvo::Pictures::writePicture(drawn, o.output);
    } catch (const std::runtime_error& e) {
        return fail(e.what());
    }
    host.destroyInstance();
    host.unload();
    std::printf("Classic drawing (OpenFX plug-in) written to %s\n", o.output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: ofx-host [--bundle DIR] [--depth byte|short|float] [--rgb] [--preset NAME]\n"
                             "                [--set ID=VALUE]... [--time-limit SECONDS] INPUT OUTPUT\n"
                             "INPUT and OUTPUT are PNG or JPEG files (others through Qt). %s.\n",
                     Norvo::Pictures::kPictureCompression);
        return 2;
    }
    QCoreApplication app(argc, argv); // reading and writing pictures needs no display
    Watchdog limit(std::chrono::seconds(options->timeLimit), "drawing the picture");
    TestHost host;
    const int status = run(*options, host);
    if (!host.unloadBinary())
        return fail("the plug-in's code stayed mapped after unloading");
    return status;
}
