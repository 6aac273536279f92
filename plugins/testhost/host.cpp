// A command-line host that plays a plug-in's part: it starts the filter
// application from its own bundle, asks for the parameter description,
// optionally chooses a preset and sets values, sends one picture as a
// render request and writes the drawing.
//
//   linecast-host [--preset NAME] [--set ID=VALUE]... [--log FILE] INPUT OUTPUT

#include "plugins/master/connection.h"

#include "bridge/broker.h"
#include "bridge/log.h"
#include "bridge/params.h"

#include "tools/pictures/argb_frame.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

using namespace Norvo;
using VRPC::ParamTree;

namespace {

struct Options {
    std::string preset;
    std::vector<std::pair<int, std::string>> values;
    std::string log;
    std::string input;
    std::string output;
};

std::optional<Options> parseOptions(int argc, char** argv)
{
    Options o;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--preset" && i + 1 < argc) {
            o.preset = argv[++i];
        } else if (a == "--set" && i + 1 < argc) {
            const std::string v = argv[++i];
            const auto eq = v.find('=');
            if (eq == std::string::npos)
                return std::nullopt;
            o.values.emplace_back(std::atoi(v.substr(0, eq).c_str()), v.substr(eq + 1));
        } else if (a == "--log" && i + 1 < argc) {
            o.log = argv[++i];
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

VRPC::Message request(int32_t type, const std::vector<char>& payload)
{
    VRPC::Message reply;
    VRPC::send_message_sync(VRPC::brokerHandle(), type, 0, payload.data(),
                            static_cast<int32_t>(payload.size()), &reply, 0);
    return reply;
}

void setValue(ParamTree& values, int id, const std::string& value)
{
    VRPC::findOrAddParam(values, id).put("value", value);
}

// Chooses the preset NAME in the combobox that lists it, as a user would,
// and applies the changes the filter application answers.
bool choosePreset(const ParamTree& description, ParamTree& values, const std::string& name,
                  int width, int height)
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
                    return false;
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

int run(const Options& o)
{
    Pictures::ArgbFrame picture;
    try {
        picture = Pictures::loadArgbFrame(o.input);
    } catch (const std::runtime_error& e) {
        std::fprintf(stderr, "linecast-host: %s\n", e.what());
        return 1;
    }

    if (!Master::initConnection()) {
        std::fprintf(stderr, "linecast-host: the filter application did not start\n");
        return 1;
    }
    const auto setup = request(VRPC::M2S_ParamsSetup, VRPC::makeInt32Payload(1));
    if (setup.type != VRPC::S2M_ParamStr) {
        std::fprintf(stderr, "linecast-host: no parameter description\n");
        return 1;
    }
    const ParamTree description = VRPC::deserialize(VRPC::payloadText(setup.data));
    ParamTree values = VRPC::valuesFromDescription(description);
    if (!o.preset.empty() && !choosePreset(description, values, o.preset, picture.width, picture.height)) {
        std::fprintf(stderr, "linecast-host: no preset named \"%s\"\n", o.preset.c_str());
        return 1;
    }
    for (const auto& [id, value] : o.values)
        setValue(values, id, value);

    VRPC::RenderHeader header;
    header.width = picture.width;
    header.height = picture.height;
    const auto reply = request(VRPC::M2S_Render,
                               VRPC::makeRenderRequest(header, VRPC::serialize(values),
                                                       reinterpret_cast<const char*>(picture.data()),
                                                       picture.pixels.size()));
    const auto status = VRPC::renderReplyStatus(reply.data);
    if (reply.type != VRPC::S2M_Rendered || !status || *status != 0 ||
        reply.data.size() != VRPC::kRenderReplyHeadSize + picture.pixels.size()) {
        std::fprintf(stderr, "linecast-host: the frame was not drawn\n");
        return 1;
    }
    const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data.data() + VRPC::kRenderReplyHeadSize);
    if (!Pictures::imageFromArgb(drawn, picture.width, picture.height, picture.rowBytes())
             .save(QString::fromStdString(o.output))) {
        std::fprintf(stderr, "linecast-host: cannot write %s\n", o.output.c_str());
        return 1;
    }
    std::printf("Drawing written to %s\n", o.output.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: linecast-host [--preset NAME] [--set ID=VALUE]... [--log FILE] INPUT OUTPUT\n");
        return 2;
    }
    // Reading and writing pictures needs no display.
    QCoreApplication app(argc, argv);
    VRPC::setLogSide('M');
    VRPC::setLogPaths(options->log, "");
    // The plug-in this host plays, and the filter application its bundle carries.
    Master::setPluginIdentity({LINECAST_HOST_PLAYS, LINECAST_HOST_APPLICATION});
    int status;
    try {
        status = run(*options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "linecast-host: %s\n", e.what());
        status = 1;
    }
    Master::closeConnection();
    return status;
}
