// The OpenFX test host as a program: loads a plug-in bundle as a host does,
// makes one instance of its filter effect, optionally chooses a preset and
// sets parameters as a user would, draws a picture through it, unloads it
// and writes the drawing, within a time limit when one is given. The plug-in
// itself gives up on a filter application that has stopped working; one
// that a busy machine starves works on, however slowly.
//
//   ofx-host [--bundle DIR] [--depth byte|short|float] [--rgb] [--preset NAME]
//            [--set ID=VALUE]... [--time-limit SECONDS] INPUT OUTPUT
//
// Exit status: 0 when the drawing was written, 1 when it could not be made,
// 2 for a command line it cannot use, 124 at the time limit, 128 + the
// signal's number when ended by SIGINT or SIGTERM. However it ends, its
// plug-in's filter application is ended and the connection's files go.

#include "tests/plugins/host_program.h"
#include "tests/plugins/ofx/host/ofx_host.h"

#include "tools/number_text.h"
#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"
#include "tools/time_limit.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;
using Norvo::Test::HostStop;
using Norvo::Tools::numberBeyond;
using Norvo::Tools::numberIn;
using Norvo::Tools::numberText;

namespace {

const char kUsage[] =
    "usage: ofx-host [--bundle DIR] [--depth byte|short|float] [--rgb] [--preset NAME]\n"
    "                [--set ID=VALUE]... [--time-limit SECONDS] INPUT OUTPUT\n"
    "INPUT and OUTPUT are PNG or JPEG files (others through Qt). ";

// A failure the user is told about in words.
struct Failure {
    std::string message;
};

struct Setting {
    int id;
    std::string value;
};

struct Options {
    std::string bundle = OFX_BUNDLE;
    std::string depth = BitDepthByte;
    bool alpha = true;
    std::string preset;
    std::vector<Setting> values;
    std::optional<std::chrono::milliseconds> timeLimit;
    std::string input;
    std::string output;
};

bool isBoolText(const std::string& text) { return text == "true" || text == "false"; }

// Throws Failure with what is wrong with the command line.
Options parseOptions(int argc, char** argv)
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
                throw Failure{"--depth " + d + ": give byte, short or float"};
        } else if (a == "--rgb") {
            o.alpha = false;
        } else if (a == "--preset" && hasValue) {
            o.preset = argv[++i];
        } else if (a == "--set" && hasValue) {
            const std::string v = argv[++i];
            const auto eq = v.find('=');
            const auto id = eq == std::string::npos ? std::nullopt : numberIn<int>(v.substr(0, eq));
            if (!id)
                throw Failure{"--set " + v + ": give a parameter's number, \"=\" and its value"};
            const std::string value = v.substr(eq + 1);
            // A number beyond any range is refused with the parameter's.
            if (!numberIn<double>(value) && !numberBeyond<double>(value) && !isBoolText(value))
                throw Failure{"--set " + v + ": the value is neither a number nor true or false"};
            o.values.push_back({*id, value});
        } else if (a == "--time-limit" && hasValue) {
            const std::string v = argv[++i];
            o.timeLimit = Norvo::Tools::timeLimitIn(v);
            if (!o.timeLimit)
                throw Failure{"--time-limit " + v + ": " + Norvo::Tools::timeLimitWanted()};
        } else if (!a.empty() && a[0] == '-') {
            throw Failure{"unknown option " + a};
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        throw Failure{"give one picture to draw and one file to write the drawing to"};
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

// Why an action failed: the plug-in's own messages since `from`, or else
// its status in words.
std::string causeOf(const TestHost& host, std::size_t from, OfxStatus status)
{
    const auto messages = host.messages();
    std::string text;
    for (std::size_t i = from; i < messages.size(); ++i)
        text += (text.empty() ? "" : "; ") + messages[i].text;
    if (!text.empty())
        return text;
    switch (status) {
    case StatFailed: return "the plug-in failed";
    case StatErrMemory: return "the plug-in ran out of memory";
    case StatErrMissingHostFeature: return "the plug-in misses a feature of this host";
    case StatErrUnknown: return "the plug-in met an error it did not name";
    default: return "the plug-in answered status " + std::to_string(status);
    }
}

// Runs one action; a failure says what failed and why.
void expect(TestHost& host, const std::string& what, const std::function<OfxStatus()>& action)
{
    const std::size_t before = host.messages().size();
    const OfxStatus s = action();
    if (s != StatOK && s != StatReplyDefault)
        throw Failure{Norvo::Test::failureLine(what, causeOf(host, before, s))};
}

// The effect as this host uses it: loaded, described, one instance; the
// instance destroyed and the plug-in unloaded however the run ends.
class Effect {
public:
    Effect(TestHost& host, HostStop& stop) : host_(host), stop_(stop)
    {
        expect(host_, "the plug-in did not load", [&] { return host_.load(); });
        loaded_ = true;
        expect(host_, "the effect could not be described", [&] { return host_.describe(); });
        expect(host_, "the effect could not be described", [&] { return host_.describeInContext(); });
        expect(host_, "the effect could not be made", [&] { return host_.createInstance(); });
        instance_ = true;
    }
    ~Effect()
    {
        stop_.waitingFor("its plug-in to unload");
        if (instance_)
            host_.destroyInstance();
        if (loaded_)
            host_.unload();
    }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

private:
    TestHost& host_;
    HostStop& stop_;
    bool loaded_ = false;
    bool instance_ = false;
};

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

// Sets a value given on the command line on the parameter the effect has,
// in the form its type takes.
void applySetting(TestHost& host, const Setting& s)
{
    const std::string id = std::to_string(s.id);
    Param* p = host.param("P_" + id);
    if (!p || p->type == ParamTypeGroup || p->type == ParamTypePushButton)
        throw Failure{"there is no parameter " + id + " to set"};
    if (p->type == ParamTypeDouble) {
        const double low = p->props.number(ParamPropMin).value_or(-HUGE_VAL);
        const double high = p->props.number(ParamPropMax).value_or(HUGE_VAL);
        const auto value = numberIn<double>(s.value);
        if (!value || *value < low || *value > high)
            throw Failure{"parameter " + id + " takes a number from " + numberText(low) + " to " + numberText(high) +
                          ", not " + s.value};
        p->value[0] = *value;
    } else if (p->type == ParamTypeBoolean) {
        if (!isBoolText(s.value) && s.value != "0" && s.value != "1")
            throw Failure{"parameter " + id + " is a checkbox: give true or false"};
        p->integer = s.value == "true" || s.value == "1";
    } else if (p->type == ParamTypeChoice) {
        const int choices = static_cast<int>(p->props.strings(ParamPropChoiceOption).size());
        const auto choice = numberIn<int>(s.value);
        if (!choice || *choice < 1 || *choice > choices)
            throw Failure{"parameter " + id + " is a choice of 1 to " + std::to_string(choices) + ", not " + s.value};
        p->integer = *choice - 1; // the description counts from 1
    } else {
        throw Failure{"parameter " + id + " is a colour, which --set does not take"};
    }
}

Norvo::Pictures::ArgbFrame readPicture(const std::string& path)
{
    try {
        return Norvo::Pictures::readPicture(path);
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory to read the picture " + path};
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
}

// The picture drawn through the plug-in, which is unloaded again before
// this returns; nothing when the host is stopped.
std::optional<Norvo::Pictures::ArgbFrame> draw(const Options& o, TestHost& host, HostStop& stop,
                                               const Norvo::Pictures::ArgbFrame& picture)
{
    if (stop.stopped())
        return std::nullopt;
    stop.waitingFor("its plug-in to load");
    std::string why;
    if (!host.loadBinary(o.bundle, &why))
        throw Failure{o.bundle + ": " + why};
    const Effect effect(host, stop);
    // The project is the picture's size, as a host gives it.
    host.setProjectSize(picture.width, picture.height);
    stop.waitingFor("its plug-in to take the preset and values");
    if (!o.preset.empty()) {
        Param* p = choosePreset(host, o.preset);
        if (!p)
            throw Failure{"no preset named \"" + o.preset + "\""};
        expect(host, "the preset was not chosen", [&] { return host.userEdit(p->name); });
    }
    std::vector<std::string> edited;
    for (const Setting& s : o.values) {
        applySetting(host, s);
        edited.push_back("P_" + std::to_string(s.id));
    }
    if (!edited.empty())
        expect(host, "the values were not set", [&] { return host.userEdits(edited); });

    // The picture in the host's layout: rows bottom-up, the chosen depth.
    const OfxRectI bounds{0, 0, picture.width, picture.height};
    TestImage in, out;
    try {
        in = TestImage::make(o.depth, o.alpha, bounds);
        out = TestImage::make(o.depth, o.alpha, bounds);
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory for the frames of a " + std::to_string(picture.width) + "×" +
                      std::to_string(picture.height) + " picture"};
    }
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
    if (stop.stopped())
        return std::nullopt;
    stop.waitingFor("its plug-in to draw the frame");
    expect(host, "the frame was not drawn", [&] { return host.render(0, bounds, in, out); });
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
    return drawn;
}

int run(const Options& o, TestHost& host, HostStop& stop)
{
    if (const std::string why = Norvo::Test::whyCannotDraw(o.input, o.output); !why.empty())
        throw Failure{why};
    const auto drawn = draw(o, host, stop, readPicture(o.input));
    // The plug-in is unloaded: only the drawing's write is left.
    if (!drawn || stop.stopped())
        return 1;
    try {
        if (!Norvo::Test::writeDrawing(stop, drawn->data(), drawn->width, drawn->height, drawn->rowBytes(),
                                       o.output))
            return 1;
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    // On standard error: the drawing may have gone to the file standard
    // output is.
    std::fprintf(stderr, "Classic drawing (OpenFX plug-in) written to %s\n", o.output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "ofx-host: %s\n%s%s.\n", f.message.c_str(), kUsage, Norvo::Pictures::kPictureCompression);
        return 2;
    }
    HostStop stop("ofx-host", options.timeLimit);
    QCoreApplication app(argc, argv); // reading and writing pictures needs no display
    int status = 1;
    {
        TestHost host;
        const auto abortOnStop = stop.onStop([&host] { host.setAbort(true); });
        std::string failure;
        try {
            status = run(options, host, stop);
        } catch (const Failure& f) {
            failure = f.message;
        } catch (const std::bad_alloc&) {
            failure = "not enough memory";
        }
        // A stopped host says only why it stopped.
        if (!failure.empty() && !stop.stopped())
            std::fprintf(stderr, "ofx-host: %s\n", failure.c_str());
        if (!host.unloadBinary()) {
            std::fprintf(stderr, "ofx-host: the plug-in's code stayed mapped after unloading\n");
            status = 1;
        }
    }
    return stop.finish(status);
}
