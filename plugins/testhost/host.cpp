// A command-line host that plays a plug-in's part: it starts the filter
// application from its own bundle, asks for the parameter description,
// optionally chooses a preset and sets values, sends one picture as a
// render request and writes the drawing.
//
//   linecast-host [--preset NAME] [--set ID=VALUE]... [--log FILE]
//                 [--time-limit SECONDS] [--frames N] INPUT OUTPUT
//
// --frames N sends the picture N times as N frames (timing a first frame
// against later ones) and writes the last drawing. With LINECAST_STAGE_TRACE
// set, it marks the stages of the run (see bridge/stage_trace.h) for the
// whole-run benchmark.
//
// Exit status: 0 when the drawing was written, 1 when it could not be made,
// 2 for a command line it cannot use, 128 + the signal's number when ended
// by SIGINT or SIGTERM. It always ends its filter application and removes
// the connection's files before it ends.

#include "plugins/master/connection.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/params.h"
#include "bridge/stage_trace.h"

#include "platform/alert.h"

#include "engine/common/planes.h"

#include "tools/number_text.h"
#include "tools/pictures/picture_file.h"
#include "tools/time_limit.h"

#include <QCoreApplication>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>

using namespace Norvo;
using VRPC::ParamTree;

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kUsageText =
    "usage: linecast-host [--preset NAME] [--set ID=VALUE]... [--log FILE] [--time-limit SECONDS] [--frames N]\n"
    "                     INPUT OUTPUT\n"
    "INPUT and OUTPUT are PNG or JPEG files (others through Qt).\n";

// ---- what ends a run early ---------------------------------------------------

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onSignal(int sig) { g_signal = sig; }

void catchSignals()
{
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM})
        ::sigaction(sig, &action, nullptr);
}

// A failure the user is told about, with the exit status it gives.
struct Failure {
    std::string message;
    int status = kFailed;
};

void stopIfSignalled()
{
    if (g_signal != 0)
        throw Failure{g_signal == SIGINT ? "interrupted" : "terminated", 128 + g_signal};
}

// ---- the command line -----------------------------------------------------------

struct Setting {
    int id;
    std::string value;
};

struct Options {
    std::string preset;
    std::vector<Setting> values;
    std::string log;
    std::optional<std::chrono::milliseconds> timeLimit;
    int frames = 1;
    std::string input;
    std::string output;
};

bool isBoolText(const std::string& text) { return text == "true" || text == "false"; }

Options parseOptions(int argc, char** argv)
{
    Options o;
    std::vector<std::string> positional;
    const auto usage = [](const std::string& why) {
        return Failure{why + "\n" + kUsageText + Pictures::kPictureCompression + ".\n", kUsage};
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--preset" && hasValue) {
            o.preset = argv[++i];
        } else if (a == "--set" && hasValue) {
            const std::string v = argv[++i];
            const auto eq = v.find('=');
            const auto id = eq == std::string::npos ? std::nullopt : Tools::numberIn<int>(v.substr(0, eq));
            if (!id)
                throw usage("--set " + v + ": give a parameter's number, \"=\" and its value");
            const std::string value = v.substr(eq + 1);
            if (!Tools::numberIn<double>(value) && !isBoolText(value))
                throw usage("--set " + v + ": the value is neither a number nor true or false");
            o.values.push_back({*id, value});
        } else if (a == "--log" && hasValue) {
            o.log = argv[++i];
        } else if (a == "--time-limit" && hasValue) {
            const std::string v = argv[++i];
            o.timeLimit = Tools::timeLimitIn(v);
            if (!o.timeLimit)
                throw usage("--time-limit " + v + ": " + Tools::timeLimitWanted());
        } else if (a == "--frames" && hasValue) {
            const std::string v = argv[++i];
            const auto frames = Tools::numberIn<int>(v);
            if (!frames || *frames < 1)
                throw usage("--frames " + v + ": give a number of frames above 0");
            o.frames = *frames;
        } else if (!a.empty() && a[0] == '-') {
            throw usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        throw usage("give one picture to draw and one file to write the drawing to");
    o.input = positional[0];
    o.output = positional[1];
    return o;
}

// ---- pictures ------------------------------------------------------------------------

void checkBridgeCarries(int width, int height, std::size_t textBytes)
{
    const int64_t limit = VRPC::renderPixelLimit(textBytes);
    if (int64_t(width) * int64_t(height) > limit)
        throw Failure{"the picture is larger than the bridge can carry: " + std::to_string(width) + "×" +
                      std::to_string(height) + ", at most " + std::to_string(limit) + " pixels"};
}

// The picture's size from its header, when it tells: a picture the bridge
// cannot carry is never decoded.
QSize pictureSize(const std::string& path)
{
    const QSize size = Pictures::pictureSize(path);
    if (size.isValid())
        checkBridgeCarries(size.width(), size.height(), 0);
    return size;
}

// A render request built around its picture: the picture is decoded
// straight into place behind room for the request's head (the header and
// the values' text), so sending a frame copies no pixels here, and the
// pages are touched while the filter application starts rather than after.
class FrameRequest {
public:
    // Room for the decoder: width x height pixels in the bridge's layout.
    unsigned char* pixelRoom(int width, int height)
    {
        const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 4;
        if (!bytes_ || width != width_ || height != height_) {
            // Not cleared (the decoder writes every pixel), and on large
            // pages: a fault per small page would cost more than decoding.
            bytes_ = Detail::newPlane<char>(kHeadRoom + pixelBytes);
            width_ = width;
            height_ = height;
        }
        return reinterpret_cast<unsigned char*>(bytes_.get() + kHeadRoom);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t pixelBytes() const { return std::size_t(width_) * std::size_t(height_) * 4; }
    const unsigned char* pixels() const { return reinterpret_cast<const unsigned char*>(bytes_.get() + kHeadRoom); }

    // The payload of one frame's request: the head put in front of the
    // pixels, or, for a text longer than the room, a copy of everything.
    std::pair<const char*, std::size_t> payload(const VRPC::RenderHeader& header, const std::string& text)
    {
        const std::vector<char> head = VRPC::makeRenderRequest(header, text, nullptr, 0);
        if (head.size() > kHeadRoom) {
            whole_ = VRPC::makeRenderRequest(header, text, bytes_.get() + kHeadRoom, pixelBytes());
            return {whole_.data(), whole_.size()};
        }
        char* start = bytes_.get() + kHeadRoom - head.size();
        std::memcpy(start, head.data(), head.size());
        return {start, head.size() + pixelBytes()};
    }

private:
    // What the bridge readies beside a frame's pixels.
    static constexpr std::size_t kHeadRoom = std::size_t(VRPC::renderTransferBytes(0));

    Detail::Plane<char> bytes_;
    int width_ = 0;
    int height_ = 0;
    std::vector<char> whole_;
};

void readPicture(const std::string& path, FrameRequest& request)
{
    try {
        Pictures::readPicture(path, [&request](int width, int height) {
            if (width <= 0 || height <= 0)
                throw std::runtime_error("cannot read the picture");
            return request.pixelRoom(width, height);
        });
    } catch (const std::bad_alloc&) {
        throw Failure{"not enough memory to read the picture " + path};
    } catch (const std::runtime_error&) {
        throw Failure{"cannot read the picture " + path};
    }
}

// Whether the drawing can be written where asked, told before any drawing.
void checkOutput(const std::string& path)
{
    if (const std::string why = Pictures::whyNotWritable(path); !why.empty())
        throw Failure{"cannot write the drawing to " + path + ": " + why};
}

// ---- the bridge ---------------------------------------------------------------------------

// A request that waits until its reply, the end of the bridge, a signal or
// the deadline.
VRPC::Message request(int32_t type, const char* payload, std::size_t length,
                      std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt)
{
    VRPC::Message reply;
    VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, payload, static_cast<int32_t>(length), &reply, 0,
                            [deadline] {
                                return g_signal != 0 || (deadline && std::chrono::steady_clock::now() >= *deadline);
                            });
    stopIfSignalled();
    return reply;
}

VRPC::Message request(int32_t type, const std::vector<char>& payload)
{
    return request(type, payload.data(), payload.size());
}

void setValue(ParamTree& values, int id, const std::string& value)
{
    VRPC::findOrAddParam(values, id).put("value", value);
}

// Chooses the preset NAME in the combobox that lists it, as a user would,
// and applies the changes the filter application answers.
bool choosePreset(const ParamTree& description, ParamTree& values, const std::string& name, int width,
                  int height)
{
    for (const auto& [key, row] : description) {
        if (row.get<std::string>("type", "") != "combobox")
            continue;
        const std::string items = row.get<std::string>("values", "");
        int index = 1;
        for (std::size_t start = 0;; ++index) {
            const auto bar = items.find('|', start);
            if (items.substr(start, bar - start) == name) {
                const int id = row.get<int>("id");
                setValue(values, id, std::to_string(index));
                const auto reply = request(VRPC::M2S_ParamChanged,
                                           VRPC::makeParamChanged(id, width, height, VRPC::serialize(values)));
                if (reply.type != VRPC::S2M_ParamChanges)
                    throw Failure{"the filter application did not answer the choice of the preset"};
                for (const auto& [k, change] : VRPC::deserialize(VRPC::payloadText(reply.data)))
                    setValue(values, change.get<int>("id"), change.get<std::string>("value"));
                return true;
            }
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    return false;
}

// Sets the values given on the command line, each on a parameter the
// description has and in the form its kind takes.
void applySettings(const ParamTree& description, ParamTree& values, const std::vector<Setting>& settings)
{
    for (const Setting& s : settings) {
        const ParamTree* row = nullptr;
        for (const auto& [key, r] : description) {
            const auto id = r.get_optional<int>("id");
            if (id && *id == s.id && r.get_optional<std::string>("value")) {
                row = &r;
                break;
            }
        }
        if (!row)
            throw Failure{"there is no parameter " + std::to_string(s.id) + " to set"};
        const bool checkbox = row->get<std::string>("type", "") == "checkbox";
        if (checkbox && !isBoolText(s.value) && s.value != "0" && s.value != "1")
            throw Failure{"parameter " + std::to_string(s.id) + " is a checkbox: give true or false"};
        if (!checkbox && !Tools::numberIn<double>(s.value))
            throw Failure{"parameter " + std::to_string(s.id) + " takes a number, not " + s.value};
        setValue(values, s.id, s.value);
    }
}

std::string renderFailure(const VRPC::Message& reply, bool timedOut, std::chrono::milliseconds limit)
{
    if (timedOut)
        return "the drawing took longer than " + Tools::secondsText(limit) + " s; given up";
    if (reply.type != VRPC::S2M_Rendered)
        return "the filter application ended without drawing the picture";
    switch (VRPC::renderReplyStatus(reply.data).value_or(VRPC::RenderFailed)) {
    case VRPC::RenderRefused: return "the filter application refused the picture";
    case VRPC::RenderOutOfMemory: return "the filter application ran out of memory drawing the picture";
    default: return "the filter application could not draw the picture";
    }
}

void run(const Options& o)
{
    checkOutput(o.output);
    const QSize size = pictureSize(o.input);
    // The picture is decoded while the filter application starts. When the
    // size is known, the bridge readies its pages and the reply's buffer
    // meanwhile too, and while the parameters are set up and the request is
    // built.
    if (size.isValid())
        Master::expectFrames(VRPC::renderTransferBytes(int64_t(size.width()) * size.height() * 4));
    FrameRequest picture;
    auto decoding = std::async(std::launch::async, [&] {
        readPicture(o.input, picture);
        VRPC::stageMark("decoded");
    });
    bool connected = false;
    std::optional<Failure> notStarted;
    try {
        connected = Master::initConnection();
    } catch (const std::exception& e) {
        notStarted = Failure{std::string("cannot start the filter application: ") + e.what()};
    }
    // A picture that cannot be read is the first thing to tell.
    decoding.get();
    stopIfSignalled();
    if (notStarted)
        throw *notStarted;
    if (!connected)
        throw Failure{"the filter application did not start"};
    VRPC::stageMark("connected");
    const auto setup = request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    if (setup.type != VRPC::S2M_ParamStr)
        throw Failure{"the filter application sent no parameters"};
    const ParamTree description = VRPC::deserialize(VRPC::payloadText(setup.data));
    ParamTree values = VRPC::valuesFromDescription(description);
    if (!o.preset.empty() && !choosePreset(description, values, o.preset, picture.width(), picture.height()))
        throw Failure{"no preset named \"" + o.preset + "\""};
    applySettings(description, values, o.values);

    const std::string text = VRPC::serialize(values);
    checkBridgeCarries(picture.width(), picture.height(), text.size());
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // A limit past the clock's end is never reached.
    const auto now = std::chrono::steady_clock::now();
    if (o.timeLimit && *o.timeLimit < std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::time_point::max() - now))
        deadline = now + *o.timeLimit;
    VRPC::Message reply;
    for (int frame = 0; frame < o.frames; ++frame) {
        VRPC::RenderHeader header;
        header.width = picture.width();
        header.height = picture.height();
        header.time = frame;
        const auto [payload, length] = picture.payload(header, text);
        reply = request(VRPC::M2S_Render, payload, length, deadline);
        const auto status = VRPC::renderReplyStatus(reply.data);
        if (reply.type != VRPC::S2M_Rendered || status != VRPC::RenderOk ||
            reply.data.size() != VRPC::kRenderReplyHeadSize + picture.pixelBytes()) {
            const bool timedOut = reply.type == VRPC::Msg_None && deadline &&
                                  std::chrono::steady_clock::now() >= *deadline;
            throw Failure{renderFailure(reply, timedOut, o.timeLimit.value_or(std::chrono::milliseconds(0)))};
        }
        stopIfSignalled();
    }
    // The drawing is this process's own now: the filter application ends,
    // and the connection's files go, while it is written. (Done when this
    // function is left, however that happens.)
    const auto closing = std::async(std::launch::async, Master::closeConnection);
    const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data.data() + VRPC::kRenderReplyHeadSize);
    try {
        Pictures::writePicture(drawn, picture.width(), picture.height(), picture.width() * 4, o.output);
    } catch (const Pictures::FileDamaged& e) {
        throw Failure{"cannot write the drawing to " + o.output + ": " + e.reason +
                      "; it is damaged: it was written over in part"};
    } catch (const Pictures::WriteFailed& e) {
        throw Failure{"cannot write the drawing to " + o.output + ": " + e.reason};
    }
    VRPC::stageMark("written");
    // On standard error: the drawing may have gone to the file standard
    // output is.
    std::fprintf(stderr, "Drawing written to %s\n", o.output.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    VRPC::stageMark("host started");
    catchSignals();
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const Failure& f) {
        std::fprintf(stderr, "linecast-host: %s", f.message.c_str());
        return f.status;
    }
    // Reading and writing pictures needs no display. Qt's own warnings
    // ("QImage: out of memory ...") are not for the user: this program says
    // what went wrong.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QCoreApplication app(argc, argv);
    VRPC::setLogSide('M');
    // Without a log, the bridge's lines (of this process and of the filter
    // application) go nowhere rather than into notices on standard error.
    VRPC::setLogPaths(options.log.empty() ? "/dev/null" : options.log, "");
    // Bridge errors are in the log; the user gets this program's own words.
    Platform::setAlertHandler([](const std::string&, const std::string&) {});
    // The plug-in this host plays, and the filter application its bundle carries.
    Master::setPluginIdentity({LINECAST_HOST_PLAYS, LINECAST_HOST_APPLICATION});
    int status = 0;
    try {
        run(options);
    } catch (const Failure& f) {
        std::fprintf(stderr, "linecast-host: %s\n", f.message.c_str());
        status = f.status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "linecast-host: not enough memory\n");
        status = kFailed;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "linecast-host: %s\n", e.what());
        status = kFailed;
    }
    Master::closeConnection();
    // What is left is this process's own memory and threads, which the
    // system takes back at once: the output is flushed and the process ends
    // without taking them down one by one.
    std::fflush(nullptr);
    std::_Exit(status);
}
