// The test host as a program: it loads the After Effects plug-in's bundle
// and plays After Effects or Premiere Pro, without a display.
//
//   ae-harness [options] --play          the whole script, each step checked
//   ae-harness [options] INPUT OUTPUT    draws a picture file
//
// Run it without arguments for the options. Exit status: 0 when every step
// passed or the drawing was written, 1 otherwise, 2 for a command line it
// cannot use, 124 at the time limit, 128 + the signal's number when ended by
// SIGINT or SIGTERM. However it ends, the plug-in is set down: its filter
// application ends and the connection's files go.

#include "tests/plugins/ae/ae_host.h"
#include "tests/plugins/host_program.h"

#include "tests/support/private_home.h"
#include "tools/time_limit.h"
#include "tools/pictures/argb_frame.h"
#include "tools/pictures/picture_file.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Norvo;
using namespace Norvo::Test::AE;
using Norvo::Test::HostStop;
using Norvo::Test::useHome;
namespace fs = std::filesystem;

namespace {

// Printed after a rejected command line, followed by the picture compression text.
const char kUsage[] =
    "usage: ae-harness [options] --play\n"
    "       ae-harness [options] [--preset NAME] INPUT OUTPUT\n"
    "options:\n"
    "  --bundle DIR           the plug-in bundle (default: the build's LinecastArtistic.plugin)\n"
    "  --host CODE            the host application: FXTC (After Effects, the default), PrMr\n"
    "                         (Premiere Pro), any four characters or a number\n"
    "  --version MAJOR.MINOR  the interface version the host speaks (default 13.28)\n"
    "  --fail-suite NAME      this host suite fails to acquire\n"
    "  --no-global-data-back  later commands do not get the global data handle back\n"
    "  --leak-check           at the end, fail when a handle, a lock or a suite was not given back\n"
    "  --temp-home            HOME and the XDG folders in a new temporary folder, removed at the end\n"
    "  --home DIR             HOME and the XDG folders in DIR\n"
    "  --threads N            frames rendered at once by --play (default 4)\n"
    "  --size WxH             frame size of --play (default 320x240)\n"
    "  --time-limit SECONDS   stop when the run takes longer (no limit unless given)\n"
    "INPUT and OUTPUT are PNG or JPEG files (others through Qt).\n";

// Defaults used when no option is given; files collects every argument that does not start with
// '-'.
struct Options {
    std::string bundle = LINECAST_AE_BUNDLE;
    HostOptions host;
    bool leakCheck = false;
    bool tempHome = false;
    std::string home;
    bool play = false;
    int threads = 4;
    int width = 320, height = 240;
    std::optional<std::chrono::milliseconds> timeLimit;
    std::string preset;
    std::vector<std::string> files;
};

// Four characters that do not begin with a digit form a code, as with "PrMr". Anything else must
// parse whole through strtol with base 0: "0x10" gives 16, "1234" gives 1234, and "12ab" or ""
// gives nothing.
std::optional<A_long> parseHostCode(const std::string& text)
{
    if (text.size() == 4 && !std::isdigit(static_cast<unsigned char>(text[0])))
        return fourCharCode({text[0], text[1], text[2], text[3], '\0'});
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        return std::nullopt;
    return static_cast<A_long>(value);
}

// Nothing for a command line it cannot use; `why` then says what is wrong
// with it, when more than the usage can tell.
std::optional<Options> parseOptions(int argc, char** argv, std::string* why)
{
    // An option that needs a value but comes last falls through to the '-' branch below and is
    // rejected as unknown.
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--bundle" && hasValue) {
            o.bundle = argv[++i];
        } else if (a == "--host" && hasValue) {
            const auto code = parseHostCode(argv[++i]);
            if (!code)
                return std::nullopt;
            o.host.applicationId = *code;
        } else if (a == "--version" && hasValue) {
            // "13.28" gives major 13 and minor 28; text without a dot is rejected.
            int major = 0, minor = 0;
            if (std::sscanf(argv[++i], "%d.%d", &major, &minor) != 2)
                return std::nullopt;
            o.host.version = {static_cast<A_short>(major), static_cast<A_short>(minor)};
        } else if (a == "--fail-suite" && hasValue) {
            o.host.failingSuite = argv[++i];
        } else if (a == "--no-global-data-back") {
            o.host.handsBackGlobalData = false;
        } else if (a == "--leak-check") {
            o.leakCheck = true;
        } else if (a == "--temp-home") {
            o.tempHome = true;
        } else if (a == "--home" && hasValue) {
            o.home = argv[++i];
        } else if (a == "--threads" && hasValue) {
            // A non-number gives atoi 0, which is then raised to 1 thread.
            o.threads = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && hasValue) {
            // Both numbers must be read and be positive, so "320x0" or "320" is rejected.
            if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0)
                return std::nullopt;
        } else if (a == "--time-limit" && hasValue) {
            const std::string v = argv[++i];
            o.timeLimit = Tools::timeLimitIn(v);
            if (!o.timeLimit) {
                *why = "--time-limit " + v + ": " + Tools::timeLimitWanted();
                return std::nullopt;
            }
        } else if (a == "--preset" && hasValue) {
            o.preset = argv[++i];
        } else if (a == "--play") {
            o.play = true;
        } else if (!a.empty() && a[0] == '-') {
            return std::nullopt;
        } else {
            o.files.push_back(a);
        }
    }
    // --play takes no file names; drawing takes exactly two, the input and then the output.
    if (o.play ? !o.files.empty() : o.files.size() != 2)
        return std::nullopt;
    return o;
}

// Counts the failed checks and reports every step, until the host is
// stopped: the steps then fail for that, which the host says once.
struct Report {
    const HostStop& stop;
    int failures = 0;
    void step(bool ok, const std::string& text)
    {
        if (stop.stopped())
            return;
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", text.c_str());
        // A failed step adds 1 to the count, which main turns into exit status 1.
        failures += !ok;
    }
};

// Names for the parameter listing that play prints.
const char* typeName(PF_ParamType type)
{
    switch (type) {
    case PF_Param_LAYER: return "layer";
    case PF_Param_ANGLE: return "angle";
    case PF_Param_CHECKBOX: return "checkbox";
    case PF_Param_COLOR: return "color";
    case PF_Param_POPUP: return "popup";
    case PF_Param_FLOAT_SLIDER: return "float slider";
    case PF_Param_GROUP_START: return "group start";
    case PF_Param_GROUP_END: return "group end";
    case PF_Param_BUTTON: return "button";
    default: return "other";
    }
}

// Splits the popup's names on '|': "Custom|Default|Other" gives three choices. A null pointer
// gives one empty choice. When no bar is left, substr with npos takes the rest of the text.
std::vector<std::string> choices(const PF_ParamDef& def)
{
    std::vector<std::string> out;
    const std::string text = def.u.pd.u.namesptr ? def.u.pd.u.namesptr : "";
    for (std::size_t start = 0;;) {
        const auto bar = text.find('|', start);
        out.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
            return out;
        start = bar + 1;
    }
}

// The popup index and choice (from 1) of a preset name, if a popup lists it.
std::optional<std::pair<int, int>> findPreset(const std::vector<PF_ParamDef>& params, const std::string& name)
{
    // Only popups are searched, and the first popup that lists the name wins; its choice number
    // counts from 1.
    for (std::size_t i = 1; i < params.size(); ++i) {
        if (params[i].param_type != PF_Param_POPUP)
            continue;
        const auto list = choices(params[i]);
        for (std::size_t c = 0; c < list.size(); ++c)
            if (list[c] == name)
                return std::make_pair(static_cast<int>(i), static_cast<int>(c + 1));
    }
    return std::nullopt;
}

// A picture with some structure, so that a drawing differs from it.
HostWorld testFrame(int width, int height, int padding, int n)
{
    HostWorld world(width, height, padding);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = world.row(y) + 4 * x;
            p[0] = 255;
            p[1] = static_cast<unsigned char>((x * 255) / width);
            p[2] = static_cast<unsigned char>((y * 255) / height);
            p[3] = static_cast<unsigned char>(((x / 16 + y / 16 + n) % 2) * 200);
        }
    return world;
}

// The session up to the setdown, which the caller makes however it ends.
void play(Host& host, const Options& o, Report& report, const HostStop& stop)
{
    PF_Err err = host.globalSetup();
    // Read right after setup, so the version and flags printed are those of this command.
    const PF_OutData setup = host.lastOutData();
    char text[128];
    std::snprintf(text, sizeof text, "global setup: error %d, version 0x%X, out flags 0x%X", err, setup.my_version,
                  static_cast<unsigned>(setup.out_flags));
    report.step(err == PF_Err_NONE, text);
    if (stop.stopped())
        return;

    err = host.paramsSetup();
    const auto params = host.params();
    // Fails when setup errs or adds no parameter beyond entry 0.
    report.step(err == PF_Err_NONE && params.size() > 1,
                "parameter setup: error " + std::to_string(err) + ", " + std::to_string(params.size() - 1) +
                    " parameters added");
    for (std::size_t i = 1; i < params.size(); ++i)
        std::printf("       [%zu] id %d, %s \"%s\"\n", i, static_cast<int>(params[i].uu.id),
                    typeName(params[i].param_type), params[i].name);

    // Frames on several threads: padded and packed rows, full and half size.
    std::vector<HostWorld> inputs, outputs;
    std::vector<Frame> frames;
    // With the default 4 threads, frames 0 and 2 have packed inputs and outputs padded by 16.
    // Frames 1 and 3 have inputs padded by 32 and packed outputs. Frames 2 and 3 are half size
    // with downsampling 1/2.
    for (int n = 0; n < o.threads; ++n) {
        const int padding = (n % 2) * 32;
        const bool half = n % 4 >= 2;
        const int w = half ? o.width / 2 : o.width, h = half ? o.height / 2 : o.height;
        inputs.push_back(testFrame(w, h, padding, n));
        outputs.emplace_back(w, h, padding ? 0 : 16);
        Frame f;
        if (half)
            f.downsampleX = f.downsampleY = {1, 2};
        f.time = n;
        frames.push_back(f);
    }
    if (stop.stopped())
        return;
    std::vector<std::future<PF_Err>> renders;
    for (int n = 0; n < o.threads; ++n)
        renders.push_back(std::async(std::launch::async, [&, n] { return host.render(inputs[n], outputs[n], frames[n]); }));
    for (int n = 0; n < o.threads; ++n) {
        err = renders[n].get();
        const auto in = inputs[n].packed(), out = outputs[n].packed();
        bool alphaKept = true, drawn = false;
        // Byte 0 (alpha) must be unchanged. A frame counts as drawn when byte 1 or byte 3 of any
        // pixel differs; byte 2 is not consulted.
        for (std::size_t i = 0; i < in.size(); i += 4) {
            alphaKept = alphaKept && in[i] == out[i];
            drawn = drawn || in[i + 1] != out[i + 1] || in[i + 3] != out[i + 3];
        }
        std::snprintf(text, sizeof text, "render %d (%dx%d, row padding %d, downsample 1/%u): error %d%s%s", n,
                      inputs[n].width(), inputs[n].height(), inputs[n].rowBytes() - inputs[n].width() * 4,
                      static_cast<unsigned>(frames[n].downsampleX.den), err, drawn ? ", drawn" : ", NOT drawn",
                      alphaKept ? "" : ", alpha changed");
        report.step(err == PF_Err_NONE && drawn && alphaKept, text);
    }
    if (stop.stopped())
        return;

    // A user's edit: a popup (the preset choice) set to its third choice, or
    // else the first slider moved.
    int edited = -1;
    // The first popup with at least three choices is preferred; otherwise the first float slider
    // is used. Indexes start at 1, so -1 means nothing was found.
    for (std::size_t i = 1; i < params.size() && edited < 0; ++i)
        if (params[i].param_type == PF_Param_POPUP && params[i].u.pd.num_choices >= 3)
            edited = static_cast<int>(i);
    for (std::size_t i = 1; i < params.size() && edited < 0; ++i)
        if (params[i].param_type == PF_Param_FLOAT_SLIDER)
            edited = static_cast<int>(i);
    if (edited > 0) {
        host.setParam(edited, [](PF_ParamDef& d) {
            if (d.param_type == PF_Param_POPUP)
                d.u.pd.value = 3;
            else
                d.u.fs_d.value = d.u.fs_d.valid_min;
        });
        // Snapshots before and after the change call let every parameter's value be compared byte
        // by byte.
        const auto before = host.params();
        err = host.userChangedParam(edited, o.width, o.height);
        const auto after = host.params();
        const auto flags = host.changeFlags();
        int changed = 0, marked = 0, unmarkedChanges = 0;
        // Bounded by both lists, in case the flags hold fewer entries than the parameters.
        for (std::size_t i = 1; i < after.size() && i < flags.size(); ++i) {
            const bool differs = std::memcmp(&before[i].u, &after[i].u, sizeof after[i].u) != 0;
            const bool flagged = flags[i] & PF_ChangeFlag_CHANGED_VALUE;
            changed += differs;
            marked += flagged;
            unmarkedChanges += differs && !flagged;
        }
        // The step fails only for a value that changed without the change flag; flagged values
        // that stayed the same are allowed.
        report.step(err == PF_Err_NONE && unmarkedChanges == 0,
                    "user edit of [" + std::to_string(edited) + "]: error " + std::to_string(err) + ", " +
                        std::to_string(marked) + " values written back with the change flag, " +
                        std::to_string(changed) + " of them new");
    }

    if (stop.stopped())
        return;
    // Counts only the updates this call adds to those already recorded.
    const std::size_t updatesBefore = host.uiUpdates().size();
    err = host.updateParamsUI();
    report.step(err == PF_Err_NONE, "interface update: error " + std::to_string(err) + ", " +
                                        std::to_string(host.uiUpdates().size() - updatesBefore) + " updates");

    std::string message;
    err = host.about(&message);
    // Each carriage return is shown as the two characters \r, so the about text prints on the
    // report's single line.
    for (std::size_t at; (at = message.find('\r')) != std::string::npos;)
        message.replace(at, 1, "\\r");
    report.step(err == PF_Err_NONE && !message.empty(), "about: error " + std::to_string(err) + ", \"" + message + "\"");
}

// What the plug-in's entry point puts before the text of an exception it
// caught, which tells the user nothing.
constexpr std::string_view kCaught = "Exception caught: ";

// Why a command failed: the plug-in's own message, or else its error in words.
std::string causeOf(PF_Err err, std::string message)
{
    // "Exception caught: bad size" becomes "bad size". An empty message falls back to a
    // description of the error code.
    if (message.compare(0, kCaught.size(), kCaught) == 0)
        message.erase(0, kCaught.size());
    if (!message.empty())
        return message;
    switch (err) {
    case PF_Err_OUT_OF_MEMORY: return "the plug-in ran out of memory";
    case PF_Err_INTERNAL_STRUCT_DAMAGED: return "its filter application did not answer";
    case PF_Err_BAD_CALLBACK_PARAM: return "a host suite the plug-in needs is missing";
    default: return "the plug-in answered error " + std::to_string(err);
    }
}

// A failure the user is told about in words.
struct Failure {
    std::string message;
};

// Draws the input picture into the output file through the plug-in, between
// a global setup and a setdown that is made however the drawing ends.
int draw(Host& host, const Options& o, HostStop& stop)
{
    // Draws only after whyCannotDraw finds nothing wrong with the two file names.
    const std::string& inputFile = o.files[0];
    const std::string& outputFile = o.files[1];
    if (const std::string why = Test::whyCannotDraw(inputFile, outputFile); !why.empty())
        throw Failure{why};
    Pictures::ArgbFrame picture;
    try {
        picture = Pictures::readPicture(inputFile);
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory to read the picture " + inputFile};
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    std::optional<HostWorld> input, output;
    try {
        input.emplace(picture.width, picture.height);
        output.emplace(picture.width, picture.height);
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory for the frames of a " + std::to_string(picture.width) + "×" +
                      std::to_string(picture.height) + " picture"};
    }
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(input->row(y), picture.data() + static_cast<std::size_t>(y) * picture.rowBytes(),
                    static_cast<std::size_t>(picture.rowBytes()));
    // Swapping with an empty vector releases the picture's memory before rendering. Its width and
    // height are still used afterwards.
    std::vector<unsigned char>().swap(picture.pixels);
    if (stop.stopped())
        return 1;

    // Each command in turn, until one fails or the host is stopped: what
    // the host waits for meanwhile, and what failed when it fails.
    std::string failure;
    // Once a command has failed, or the host has been stopped, later commands are skipped.
    // waitingFor names what a stop would interrupt.
    const auto command = [&](const char* waiting, const char* what, const std::function<PF_Err()>& run) {
        if (!failure.empty() || stop.stopped())
            return;
        stop.waitingFor(waiting);
        if (const PF_Err err = run())
            failure = Test::failureLine(what, causeOf(err, host.lastOutData().return_msg));
    };
    command("its plug-in to start", "the plug-in did not start", [&] { return host.globalSetup(); });
    command("its plug-in to set up its parameters", "the plug-in did not set up its parameters",
            [&] { return host.paramsSetup(); });
    // The layer size passed with the choice is the picture's, so the preset's values are those
    // meant for a frame of this size.
    if (!o.preset.empty() && failure.empty() && !stop.stopped()) {
        const auto preset = findPreset(host.params(), o.preset);
        if (preset) {
            host.setParam(preset->first, [&](PF_ParamDef& d) { d.u.pd.value = preset->second; });
            command("its plug-in to take the preset", "the preset was not chosen",
                    [&] { return host.userChangedParam(preset->first, picture.width, picture.height); });
        } else {
            // Setting this failure also keeps the render command from running.
            failure = "no preset named \"" + o.preset + "\"";
        }
    }
    command("its plug-in to draw the frame", "the frame was not drawn", [&] { return host.render(*input, *output); });
    // Setdown runs whether or not a command failed, before the failure is thrown, so the filter
    // application ends in every case.
    stop.waitingFor("its plug-in to set down");
    host.globalSetdown();
    if (!failure.empty())
        throw Failure{failure};
    if (stop.stopped())
        return 1;
    try {
        // Returns false for a drawing it could not write; that gives exit status 1.
        if (!Test::writeDrawing(stop, output->row(0), output->width(), output->height(), output->rowBytes(),
                                outputFile))
            return 1;
    } catch (const std::runtime_error& e) {
        throw Failure{e.what()};
    }
    // On standard error: the drawing may have gone to the file standard
    // output is.
    std::fprintf(stderr, "Artistic drawing (After Effects plug-in) written to %s\n", outputFile.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string why;
    const auto options = parseOptions(argc, argv, &why);
    // A rejected command line prints the reason if there is one, then the usage, and exits with 2.
    if (!options) {
        if (!why.empty())
            std::fprintf(stderr, "ae-harness: %s\n", why.c_str());
        std::fprintf(stderr, "%s%s.\n", kUsage, Pictures::kPictureCompression);
        return 2;
    }
    HostStop stop("ae-harness", options->timeLimit);
    // Reading and writing pictures needs no display.
    QCoreApplication app(argc, argv);

    std::optional<fs::path> tempHome;
    if (options->tempHome) {
        // mkdtemp replaces the XXXXXX in place. The folder is registered with stop so it also goes
        // when a signal or the time limit ends the run.
        std::string pattern = (fs::temp_directory_path() / "ae-harness-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("ae-harness: mkdtemp");
            return 1;
        }
        tempHome = pattern;
        stop.removeWhenLeaving(pattern);
        useHome(*tempHome);
    } else if (!options->home.empty()) {
        useHome(options->home);
    }

    int status = 1;
    std::string failure;
    try {
        // The host lives inside the try block, so it is destroyed before the temporary home is
        // removed.
        Host host(options->bundle, options->host);
        // On a stop, the host's abort check returns cancel so a running command ends. The returned
        // object is kept for as long as the host lives.
        const auto abortOnStop = stop.onStop([&host] { host.setAbortResult(PF_Interrupt_CANCEL); });
        Report report{stop};
        if (options->play) {
            play(host, *options, report, stop);
            const PF_Err err = host.globalSetdown();
            report.step(err == PF_Err_NONE, "global setdown: error " + std::to_string(err));
            status = report.failures ? 1 : 0;
        } else {
            status = draw(host, *options, stop);
        }
        // Runs after setdown in both modes; a Failure thrown while drawing skips it.
        if (options->leakCheck) {
            const auto leaks = host.leaks();
            for (const auto& leak : leaks)
                report.step(false, "leak check: " + leak);
            if (leaks.empty())
                report.step(true, "leak check: every handle, lock and suite given back");
            else
                status = 1;
        }
    } catch (const Failure& f) {
        failure = f.message;
    } catch (const std::bad_alloc&) {
        failure = "not enough memory";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // A stopped host says only why it stopped.
    if (!failure.empty() && !stop.stopped())
        std::fprintf(stderr, "ae-harness: %s\n", failure.c_str());
    if (tempHome) {
        std::error_code ignored;
        // Removed here on the normal path; errors are ignored because the status is already
        // decided.
        fs::remove_all(*tempHome, ignored);
    }
    // finish turns the status into the exit status, which differs when the run was stopped.
    return stop.finish(status);
}
