// The shipped bundle with the real classic application inside: its
// description becomes the host's parameters, preset choices and edits go
// through the application, and frames of every depth and layout come back
// as the classic engine draws them here, on the same frame; the plug-in
// readies the bridge for each frame before it sends the frame.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "app/classic/classic_params.h"
#include "app/classic/classic_values.h"
#include "bridge/params.h"
#include "engine/classic/filter_classic.h"
#include "tests/support/stage_marks.h"
#include "tests/support/tone_compare.h"
#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace Norvo;
using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

namespace Support = Norvo::Test;

const Support::StageMarks stageMarks;

const char* ofxTypeOf(const std::string& type)
{
    if (type == "angle" || type == "slider")
        return ParamTypeDouble;
    if (type == "checkbox")
        return ParamTypeBoolean;
    if (type == "combobox")
        return ParamTypeChoice;
    if (type == "color")
        return ParamTypeRGB;
    if (type == "startgroup")
        return ParamTypeGroup;
    if (type == "button")
        return ParamTypePushButton;
    return nullptr;
}

// Splits on every '|' and keeps empty pieces, so "a||b" gives {"a", "", "b"} and "" gives {""};
// the option lists are compared with these pieces exactly.
std::vector<std::string> split(const std::string& values)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto bar = values.find('|', start);
        // When no bar is left, npos as the length makes substr take the rest of the string. The
        // push comes before the check, so the last piece is kept.
        pieces.push_back(values.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos)
            return pieces;
        start = bar + 1;
    }
}

// The host's current values as the classic application reads them.
ClassicParamValues hostValues(TestHost& host)
{
    // Builds rows like the values text the application reads: one "param" row per parameter named
    // "P_<id>". Colours, groups and buttons have no value here and are skipped.
    VRPC::ParamTree tree;
    for (const auto& p : host.instance().params.params) {
        if (p->name.rfind("P_", 0) != 0)
            continue;
        VRPC::ParamTree row;
        // The part after "P_" must be a number; std::stoi throws on anything else.
        row.put("id", std::stoi(p->name.substr(2)));
        if (p->type == ParamTypeDouble)
            row.put("value", p->value[0]);
        else if (p->type == ParamTypeBoolean)
            row.put("value", p->integer != 0);
        else if (p->type == ParamTypeChoice)
            row.put("value", p->integer + 1);
        else
            continue;
        tree.push_back({"param", row});
    }
    ClassicParamValues values{};
    Classic::fillParamValues(values, tree);
    return values;
}

// For example, 8 gives "P_8".
std::string ofxName(int id) { return "P_" + std::to_string(id); }

TEST(OfxClassic, HostParametersFollowTheApplicationsDescription)
{
    TestHost host;
    startEffect(host, OFX_BUNDLE);
    const Effect& e = host.contextDescriptor();
    const VRPC::ParamTree description = VRPC::deserialize(Classic::classicParams().description());
    ASSERT_FALSE(description.empty());
    // Holds the name of the group opened most recently. Rows are walked in description order, so
    // each parameter is checked against the group it sits in.
    std::string group;
    int defined = 0;
    for (const auto& [key, row] : description) {
        const int id = row.get<int>("id");
        const std::string type = row.get<std::string>("type");
        SCOPED_TRACE(ofxName(id) + " " + type);
        const Param* p = e.params.find(ofxName(id));
        // An "endgroup" row has no host parameter of its own; it only closes the current group.
        if (type == "endgroup") {
            EXPECT_EQ(p, nullptr);
            group.clear();
            continue;
        }
        ASSERT_NE(p, nullptr);
        ++defined;
        EXPECT_EQ(p->type, ofxTypeOf(type));
        // Buttons take their label from "caption" and all other types from "name".
        EXPECT_EQ(p->props.string(PropLabel), row.get<std::string>(type == "button" ? "caption" : "name", ""));
        // Groups sit at the top level, with an empty parent.
        EXPECT_EQ(p->props.string(ParamPropParent), type == "startgroup" ? "" : group);
        if (type == "startgroup")
            group = ofxName(id);
        if (type == "slider") {
            // The fallbacks 0, 0 and 100 are used when the row omits def, min or max.
            EXPECT_EQ(p->props.number(ParamPropDefault), row.get<double>("def", 0));
            EXPECT_EQ(p->props.number(ParamPropMin), row.get<double>("min", 0));
            EXPECT_EQ(p->props.number(ParamPropMax), row.get<double>("max", 100));
        } else if (type == "angle") {
            EXPECT_EQ(p->props.number(ParamPropDefault), row.get<double>("def", 0));
            EXPECT_EQ(p->props.number(ParamPropMin), -180);
        } else if (type == "checkbox") {
            EXPECT_EQ(p->props.integer(ParamPropDefault), row.get<bool>("def", false) ? 1 : 0);
        } else if (type == "combobox") {
            const auto options = split(row.get<std::string>("values", ""));
            EXPECT_EQ(p->props.strings(ParamPropChoiceOption), options);
            // The description's default counts from 1, and the host's from 0 within the options. A
            // missing default (0) gives -1, clamped to 0. A default of 3 with only 2 options gives
            // 2, clamped to 1.
            const int def = std::clamp(row.get<int>("def", 0) - 1, 0, int(options.size()) - 1);
            EXPECT_EQ(p->props.integer(ParamPropDefault), def);
        }
        // Hidden and disabled rows both show up as a disabled parameter.
        const bool off = row.get<bool>("hidden", false) || row.get<bool>("disabled", false);
        EXPECT_EQ(host.param(ofxName(id))->props.integer(ParamPropEnabled), off ? 0 : 1);
    }
    // The host has one parameter more than the described ones, named "about".
    EXPECT_EQ(int(e.params.params.size()), defined + 1); // and "about"
    EXPECT_EQ(hostValues(host).lightness, Classic::classicDefaults().lightness);
    EXPECT_TRUE(Classic::sameParams(hostValues(host), Classic::classicDefaults()));
}

TEST(OfxClassic, PresetChoicesAndEditsRoundTrip)
{
    TestHost host;
    startEffect(host, OFX_BUNDLE);
    Param& preset = *host.param(ofxName(Classic::kPresetParamId));
    const auto& presets = Classic::classicParams().presetList();
    // Choice 0 is "Custom", so preset k sits at choice k + 1.
    ASSERT_EQ(preset.props.strings(ParamPropChoiceOption).size(), presets.size() + 1); // "Custom" first
    // A host that tells no frame size: the presets' small-frame records.
    constexpr int kSmallFrames = 2;
    for (std::size_t k = 0; k < presets.size(); ++k) {
        SCOPED_TRACE(presets[k].name);
        preset.integer = static_cast<int>(k) + 1;
        ASSERT_EQ(host.userEdit(preset.name), StatOK);
        EXPECT_TRUE(Classic::sameParams(hostValues(host), presets[k].records[kSmallFrames]));
        EXPECT_EQ(preset.integer, static_cast<int>(k) + 1);
    }
    // A value no preset has: the choice becomes "Custom".
    Param& lightness = *host.param(ofxName(8));
    // Moves lightness (id 8) to the far end of its range, 1 or 99, so that no preset matches it.
    lightness.value[0] = lightness.value[0] >= 50 ? 1 : 99;
    ASSERT_EQ(host.userEdit(lightness.name), StatOK);
    EXPECT_EQ(preset.integer, 0);
    // Back to the values of the first preset: the choice follows.
    preset.integer = 1;
    ASSERT_EQ(host.userEdit(preset.name), StatOK);
    // Nudging the value and then restoring it shows that the choice is worked out again from the
    // values, not kept from the last pick.
    const double chosen = lightness.value[0];
    lightness.value[0] = chosen + 1;
    ASSERT_EQ(host.userEdit(lightness.name), StatOK);
    lightness.value[0] = chosen;
    ASSERT_EQ(host.userEdit(lightness.name), StatOK);
    EXPECT_EQ(preset.integer, 1);
}

TEST(OfxClassic, PresetChoiceWritesTheRecordOfTheFramesSize)
{
    struct Case {
        const char* what;
        std::optional<std::array<double, 3>> project; // canonical width, height, pixel aspect
        std::optional<OfxRectD> source;               // the source clip's region (canonical)...
        // This indexes a preset's records: 0 is 4K, 1 is HD and 2 is SD.
        int record;                                   // 0 4K, 1 HD, 2 SD
        double sourceAspect = 1;                      // ...and its pixel aspect
    };
    // The project size wins over the source clip. Widths are divided by pixel aspect, so 3840
    // canonical at aspect 2 counts as 1920 pixels and picks HD. The source's size comes from its
    // region: 100..3940 is 3840 wide and picks 4K. With neither size known, SD is used.
    const Case cases[] = {
        {"project 720 x 576", std::array<double, 3>{720, 576, 1}, std::nullopt, 2},
        {"project 1920 x 1080", std::array<double, 3>{1920, 1080, 1}, std::nullopt, 1},
        {"project 3840 x 2160", std::array<double, 3>{3840, 2160, 1}, std::nullopt, 0},
        {"anamorphic project, 1920 pixels wide", std::array<double, 3>{3840, 1080, 2}, std::nullopt, 1},
        {"project before the source clip", std::array<double, 3>{720, 576, 1}, OfxRectD{0, 0, 3840, 2160}, 2},
        {"no project: the source clip", std::nullopt, OfxRectD{100, 50, 3940, 2210}, 0},
        {"no project: an anamorphic source clip, 1920 pixels wide", std::nullopt, OfxRectD{0, 0, 3840, 1080}, 1, 2},
        {"neither", std::nullopt, std::nullopt, 2},
    };
    const auto& presets = Classic::classicParams().presetList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        startEffect(host, OFX_BUNDLE);
        if (c.project)
            host.setProjectSize((*c.project)[0], (*c.project)[1], (*c.project)[2]);
        if (c.source)
            host.setSourceRegion(*c.source, c.sourceAspect);
        Param& preset = *host.param(ofxName(Classic::kPresetParamId));
        // The loop starts at the second preset, so the first preset is not checked against the
        // frame size here.
        for (std::size_t k = 1; k < presets.size(); ++k) {
            SCOPED_TRACE(presets[k].name);
            preset.integer = static_cast<int>(k) + 1;
            ASSERT_EQ(host.userEdit(preset.name), StatOK);
            EXPECT_TRUE(Classic::sameParams(hostValues(host), presets[k].records[std::size_t(c.record)]));
        }
    }
}

// The frame as the plug-in sends it: rows top-down, alpha, red, green, blue.
Pictures::ArgbFrame bridgeFrame(TestImage& image)
{
    // Bounds are half-open, so {-7, -5, 313, 195} gives 320 x 200.
    const int w = image.bounds.x2 - image.bounds.x1, h = image.bounds.y2 - image.bounds.y1;
    Pictures::ArgbFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(std::size_t(w) * h * 4);
    auto toByte = [&](double v) -> unsigned char {
        switch (image.channelBytes()) {
        case 1: return static_cast<unsigned char>(v);
        // Rounds 16-bit to 8-bit to the nearest value: 65535 gives 255, and 32896 (128 × 257)
        // gives 128.
        case 2: return static_cast<unsigned char>((static_cast<uint32_t>(v) * 255u + 32768u) / 65535u);
        // Float channels are clamped to 0..1 and then rounded.
        default: return static_cast<unsigned char>(std::clamp(v, 0.0, 1.0) * 255.0f + 0.5f);
        }
    };
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            unsigned char* out = f.data() + (std::size_t(r) * w + x) * 4;
            // Host rows run bottom-up and bridge rows top-down, so bridge row r reads host row y1
            // + h - 1 - r.
            const int hx = image.bounds.x1 + x, hy = image.bounds.y1 + (h - 1 - r);
            // Without an alpha channel, the frame goes as opaque.
            out[0] = image.alpha ? toByte(image.get(hx, hy, 3)) : 255;
            for (int c = 0; c < 3; ++c)
                out[1 + c] = toByte(image.get(hx, hy, c));
        }
    return f;
}

TEST(OfxClassic, FramesOfEveryDepthAndLayoutDrawLikeTheEngine)
{
    TestHost host;
    startEffect(host, OFX_BUNDLE);
    // No post-processing: its noise differs from process to process.
    host.param(ofxName(22))->integer = 0;
    ASSERT_EQ(host.userEdit(ofxName(22)), StatOK);
    const ClassicParamValues values = hostValues(host);
    ASSERT_FALSE(values.postProcessing);

    const Pictures::ArgbFrame picture = Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE, 320, 200);
    // The origin is off zero, so the image's position must be kept through the whole exchange.
    const OfxRectI bounds{-7, -5, 313, 195};
    for (const char* depth : {BitDepthByte, BitDepthShort, BitDepthFloat}) {
        for (int layout = 0; layout < 3; ++layout) {
            // Layout 1 is the only layout without alpha.
            const bool alpha = layout != 1;
            SCOPED_TRACE(std::string(depth) + " layout " + std::to_string(layout));
            TestImage in = TestImage::make(depth, alpha, bounds, layout == 1 ? 24 : 0, layout == 2);
            TestImage out = TestImage::make(depth, alpha, bounds, layout == 1 ? 24 : 0, layout == 2);
            // Scales the picture's 8-bit values to the image's depth: as they are for bytes, ×257
            // for 16 bit (255 gives 65535), and ÷255 for float.
            const double scale = in.channelBytes() == 1 ? 1 : in.channelBytes() == 2 ? 257 : 1 / 255.0;
            for (int r = 0; r < 200; ++r)
                for (int x = 0; x < 320; ++x)
                    for (int c = 0; c < in.channels(); ++c)
                        in.set(bounds.x1 + x, bounds.y1 + 199 - r, c,
                               picture.pixels[(std::size_t(r) * 320 + x) * 4 + (c == 3 ? 0 : c + 1)] * scale);
            const double time = 12.6;
            // Cleared before each render so that the marks read afterwards belong to this frame
            // only.
            stageMarks.clear();
            ASSERT_EQ(host.render(time, bounds, in, out), StatOK);
            const auto marks = stageMarks.read();
            EXPECT_TRUE(Support::StageMarks::readiedBeforeRequest(marks, ::getpid()))
                << "the plug-in did not ready the bridge for the frame before its request";
            // first returns a negative value when no "request read" mark exists.
            EXPECT_GE(Support::StageMarks::first(marks, "request read", 0), 0) << "the application took no request";

            const Pictures::ArgbFrame sent = bridgeFrame(in);
            const Pictures::ArgbFrame drawn = bridgeFrame(out);
            std::vector<unsigned char> local(sent.pixels.size());
            Detail::SampledFrame frame;
            frame.width = sent.width;
            frame.height = sent.height;
            // Draws the same frame here with the same values, to serve as the reference for the
            // application's answer.
            const ClassicEngineInput input = makeClassicParamsCalc(values, frame);
            ASSERT_TRUE(FilterClassic({sent.width, sent.height}, classicFrameValue(12, 1), sent.data(),
                                      sent.rowBytes(), local.data(), sent.rowBytes(), 0, input.params,
                                      input.sizeFactor, input.sampleStep, nullptr));
            // Strokes of different chunks meet in another order from run to
            // run, so the tones are compared.
            EXPECT_LT(Support::toneDifference(drawn.data(), local.data(), sent.width, sent.height, 20), 6.0);
            EXPECT_GT(Support::toneDifference(drawn.data(), sent.data(), sent.width, sent.height, 20), 20.0);
            if (alpha) {
                // Alpha sits at every fourth byte and must come back unchanged.
                for (std::size_t i = 0; i < sent.pixels.size(); i += 4)
                    ASSERT_EQ(drawn.pixels[i], sent.pixels[i]) << "alpha of pixel " << i / 4;
            }
            EXPECT_TRUE(in.guardsIntact());
            EXPECT_TRUE(out.guardsIntact());
        }
    }
    // Every image fetched during the renders must have been released again.
    EXPECT_EQ(host.imagesHeld(), 0);
}

} // namespace
