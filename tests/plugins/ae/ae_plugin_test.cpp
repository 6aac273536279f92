// The After Effects plug-in with the real artistic filter application inside
// its bundle, driven by the test host: parameters from the application's
// description, frames drawn as the artistic engine draws them in this
// process (the bridge readied for each before it is sent), preset choices
// and the interface update.

#include "tests/plugins/ae/ae_host.h"
#include "tests/plugins/ae/fake_fixture.h"

#include "app/artistic/artistic_params.h"
#include "app/artistic/render_job.h"
#include "bridge/params.h"
#include "tests/support/stage_marks.h"

#include "tools/pictures/argb_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace Norvo;
using namespace Norvo::Test;
using namespace Norvo::Test::AE;

namespace {

// One record of stage marks shared by the whole file; the frame test clears it before each render
// and reads back the marks that were left while that render ran.
const StageMarks stageMarks;

// Each case loads the real bundle into a fresh host, with global setup and parameter setup already
// passed, inside its own temporary folder.
class RealPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home and the bridge folder are set before the host loads the bundle, so the plug-in
        // and any application it starts inherit this case's folders and not the user's.
        useHome(dir_.path() / "home");
        fs::create_directories(rpc());
        ::setenv("NORVO_RPC_DIR", rpc().c_str(), 1);
        host_.emplace(LINECAST_AE_BUNDLE);
        // Asserting here ends the case before any test body runs against a plug-in that did not
        // set up.
        ASSERT_EQ(host_->globalSetup(), PF_Err_NONE);
        ASSERT_EQ(host_->paramsSetup(), PF_Err_NONE);
    }
    void TearDown() override
    {
        // host_ is empty when the setdown test has already set down and reset it, so that case is
        // not set down twice.
        if (host_)
            host_->globalSetdown();
    }

    fs::path rpc() const { return dir_.path() / "rpc"; }

    // The host index of a description id.
    int indexOf(int id) const
    {
        // Entry 0 of the host's list is not a description parameter: the list has one more entry
        // than the description. The search therefore starts at 1, and 0 is returned only together
        // with a recorded failure.
        const auto p = host_->params();
        for (std::size_t i = 1; i < p.size(); ++i)
            if (p[i].uu.id == id)
                return static_cast<int>(i);
        ADD_FAILURE() << "no parameter " << id;
        return 0;
    }

    // The values text of the host's parameters, written here from the
    // host's side: the id and value of every parameter that has one.
    std::string hostValuesText() const
    {
        // Entry 0 is included, so it gets an id and no value. Angles are held by the host as 16.16
        // fixed point and written in degrees: 5898240 becomes 90. Types other than these four get
        // only their id.
        VRPC::ParamTree values;
        for (const PF_ParamDef& d : host_->params()) {
            VRPC::ParamTree& p = values.add_child("param", VRPC::ParamTree());
            p.put("id", d.uu.id);
            if (d.param_type == PF_Param_FLOAT_SLIDER)
                p.put("value", d.u.fs_d.value);
            else if (d.param_type == PF_Param_ANGLE)
                p.put("value", d.u.ad.value / 65536.0);
            else if (d.param_type == PF_Param_CHECKBOX)
                p.put("value", d.u.bd.value != 0);
            else if (d.param_type == PF_Param_POPUP)
                p.put("value", d.u.pd.value);
        }
        return VRPC::serialize(values);
    }

    // Children of this process (the filter application).
    static std::vector<int> children()
    {
        // Non-numeric /proc entries are not processes. A command name in parentheses may itself
        // hold spaces or ')', so parsing starts after the last ')'. The +2 skips ") " to reach the
        // state and the parent id.
        std::vector<int> found;
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string name = e.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string stat = readFile((e.path() / "stat").string());
            const auto close = stat.rfind(')');
            int ppid = 0;
            char state = 0;
            if (close != std::string::npos && std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &ppid) == 2 &&
                ppid == ::getpid())
                found.push_back(std::stoi(name));
        }
        return found;
    }

    // dir_ is declared before host_, so the host is destroyed first and the temporary folder
    // outlives it.
    TempDir dir_;
    std::optional<Host> host_;
};

} // namespace

// Description entries map in order onto host indexes from 1, and each one's id, name, type,
// supervise flag and value are compared.
TEST_F(RealPlugin, ParametersFollowTheApplicationsDescription)
{
    const VRPC::ParamTree description = VRPC::deserialize(Artistic::artisticParams().description());
    const auto p = host_->params();
    ASSERT_EQ(p.size(), description.size() + 1);
    const std::map<std::string, PF_ParamType> kinds = {
        {"angle", PF_Param_ANGLE},         {"slider", PF_Param_FLOAT_SLIDER}, {"checkbox", PF_Param_CHECKBOX},
        {"combobox", PF_Param_POPUP},      {"startgroup", PF_Param_GROUP_START},
        {"endgroup", PF_Param_GROUP_END}};
    // Starts at 1, past entry 0, to stay in step with the description's order.
    std::size_t i = 1;
    for (const auto& [key, entry] : description) {
        SCOPED_TRACE(entry.get<std::string>("name", "") + " (" + entry.get<std::string>("id") + ")");
        const PF_ParamDef& d = p[i++];
        EXPECT_EQ(std::to_string(d.uu.id), entry.get<std::string>("id"));
        // The host's name field keeps at most 31 bytes, so only the first 31 bytes of a longer
        // name are expected.
        EXPECT_EQ(std::string(d.name), entry.get<std::string>("name", "").substr(0, 31));
        // A type missing from kinds makes at() throw, which fails the case instead of comparing
        // with a wrong kind.
        EXPECT_EQ(d.param_type, kinds.at(entry.get<std::string>("type")));
        EXPECT_EQ((d.flags & PF_ParamFlag_SUPERVISE) != 0, entry.get<std::string>("supervise", "") == "true");
        if (d.param_type == PF_Param_FLOAT_SLIDER) {
            // Slider numbers are truncated to int before they are compared with the description's
            // text, so this holds only where the description writes whole numbers.
            EXPECT_EQ(std::to_string(int(d.u.fs_d.value)), entry.get<std::string>("value"));
            EXPECT_EQ(std::to_string(int(d.u.fs_d.valid_min)), entry.get<std::string>("min"));
            EXPECT_EQ(std::to_string(int(d.u.fs_d.valid_max)), entry.get<std::string>("max"));
        } else if (d.param_type == PF_Param_POPUP) {
            EXPECT_STREQ(d.u.pd.u.namesptr, entry.get<std::string>("values").c_str());
            EXPECT_EQ(std::to_string(d.u.pd.value), entry.get<std::string>("value"));
        } else if (d.param_type == PF_Param_CHECKBOX) {
            EXPECT_EQ(d.u.bd.value ? "true" : "false", entry.get<std::string>("value"));
        } else if (d.param_type == PF_Param_ANGLE) {
            // Integer division drops the fixed-point fraction: 45 degrees is held as 2949120, and
            // 2949120 / 65536 gives "45".
            EXPECT_EQ(std::to_string(d.u.ad.value / 65536), entry.get<std::string>("value"));
        }
    }
}

TEST_F(RealPlugin, FramesAreDrawnAsTheEngineDrawsThem)
{
    // Strokes drawn by several workers at once land in any order, and the
    // noise comes from a table seeded at random: without either, the
    // drawing depends on nothing but the frame and the values.
    for (const int id : {10, 19, 28}) // Number of Strokes, Edge Strokes, Post-Noise
        host_->setParam(indexOf(id), [](PF_ParamDef& d) { d.u.fs_d.value = 0; });
    // Padding is added to each world's rows; scale is the downsampling the host reports for the
    // frame.
    struct Case {
        int width, height, inPadding, outPadding;
        PF_RationalScale scale;
    };
    // Cases: packed rows on both sides, input padded more than output, and half-size downsampling
    // with a padded input.
    const Case cases[] = {{96, 64, 0, 0, {1, 1}}, {120, 80, 24, 8, {1, 1}}, {90, 70, 12, 0, {1, 2}}};
    // Loaded at the largest case size; each case copies the top-left width × height part of it.
    const Norvo::Pictures::ArgbFrame picture = Norvo::Pictures::loadArgbFrame(LINECAST_SAMPLE_PICTURE, 120, 80);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        HostWorld input(c.width, c.height, c.inPadding), output(c.width, c.height, c.outPadding);
        // Copied row by row because the input's rows may be padded; only width × 4 bytes of each
        // row are copied.
        for (int y = 0; y < c.height; ++y)
            std::memcpy(input.row(y), picture.data() + static_cast<std::size_t>(y) * picture.rowBytes(),
                        static_cast<std::size_t>(c.width) * 4);
        Frame frame;
        frame.downsampleX = frame.downsampleY = c.scale;
        // Cleared first, so the marks read afterwards belong only to this frame.
        stageMarks.clear();
        ASSERT_EQ(host_->render(input, output, frame), PF_Err_NONE);
        const auto marks = stageMarks.read();
        // The plug-in runs inside this process, so its marks carry this process's id.
        EXPECT_TRUE(StageMarks::readiedBeforeRequest(marks, ::getpid()))
            << "the plug-in did not ready the bridge for the frame before its request";
        EXPECT_GE(StageMarks::first(marks, "request read", 0), 0) << "the application took no request";

        // The header repeats the case's size and scale. The cast is needed because
        // PF_RationalScale keeps its denominator unsigned.
        VRPC::RenderHeader header;
        header.width = c.width;
        header.height = c.height;
        header.scaleXNum = header.scaleYNum = c.scale.num;
        header.scaleXDen = header.scaleYDen = static_cast<int32_t>(c.scale.den);
        // Packed means rows without padding, which is the layout a render request carries.
        const auto packed = input.packed();
        // The engine draws in this process from the same pixels and from the values the host
        // holds, which is the request the plug-in should have sent.
        const auto reply = Artistic::renderReply(VRPC::makeRenderRequest(
            header, hostValuesText(), reinterpret_cast<const char*>(packed.data()), packed.size()));
        ASSERT_EQ(reply.status(), 0);
        // The drawn pixels follow a fixed-size head in the reply.
        const auto* drawn = reinterpret_cast<const unsigned char*>(reply.data() + VRPC::kRenderReplyHeadSize);
        // Input and output are both width × height × 4 bytes once packed, so packed.size() also
        // bounds the drawn bytes.
        EXPECT_TRUE(output.packed() == std::vector<unsigned char>(drawn, drawn + packed.size()))
            << "the plug-in's frame differs from the engine's";
        // Without this check, an output left equal to the input would pass if the engine also left
        // it unchanged.
        EXPECT_NE(output.packed(), packed) << "nothing drawn";
    }
}

TEST_F(RealPlugin, PresetChoiceWritesTheRecordOfTheLayersSizeWithTheChangeFlag)
{
    const auto& presets = Artistic::artisticParams().presetList();
    ASSERT_GT(presets.size(), 3u);
    // presetList index 3 is popup choice 5: choices count from 1 and "Custom" comes first, so
    // index i is choice i + 2.
    const std::size_t chosen = 3; // the popup counts "Custom" first, from 1
    const int presetIndex = indexOf(Artistic::kPresetParamId);
    const auto& set = Artistic::artisticParams().valueSet();
    ASSERT_FALSE(set.presetWriteOrder.empty());
    struct Case {
        A_long width, height;
        int record; // 0 4K, 1 HD, 2 SD
    };
    // The record follows the layer's size: 720×576 uses SD, 1920×1080 uses HD, 3840×2160 uses 4K,
    // and the portrait 1080×1920 also uses HD.
    for (const Case& c : {Case{720, 576, 2}, Case{1920, 1080, 1}, Case{3840, 2160, 0}, Case{1080, 1920, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Set again in every case, before the change call that the layer size steers.
        host_->setParam(presetIndex, [&](PF_ParamDef& d) { d.u.pd.value = static_cast<PF_ParamValue>(chosen + 2); });
        ASSERT_EQ(host_->userChangedParam(presetIndex, c.width, c.height), PF_Err_NONE);
        const ArtisticParamValues& expected = presets[chosen].records[std::size_t(c.record)];
        const auto p = host_->params();
        const auto flags = host_->changeFlags();
        for (int id : set.presetWriteOrder) {
            SCOPED_TRACE("id " + std::to_string(id));
            const int i = indexOf(id);
            // Every id in presetWriteOrder must come back flagged, even where its value did not
            // change.
            EXPECT_EQ(flags[i], PF_ChangeFlag_CHANGED_VALUE);
            const auto* slot = Params::findSlot(set.slotTable, id);
            ASSERT_NE(slot, nullptr);
            // Slot values are whole numbers. An angle is held as want × 65536, and a slider's
            // double is compared with the exact integer.
            const int32_t want = Params::slotValue(expected, *slot);
            switch (p[i].param_type) {
            case PF_Param_CHECKBOX:
                EXPECT_EQ(p[i].u.bd.value, want);
                break;
            case PF_Param_ANGLE:
                EXPECT_EQ(p[i].u.ad.value, want * 65536);
                break;
            default:
                EXPECT_EQ(p[i].u.fs_d.value, want);
            }
        }
        // Writing the record's values must not change the popup itself.
        EXPECT_EQ(p[presetIndex].u.pd.value, static_cast<PF_ParamValue>(chosen + 2)) << "the choice itself stays";
    }
}

// The update may succeed only if it asks the host to change nothing in the interface.
TEST_F(RealPlugin, InterfaceUpdateChangesNothing)
{
    EXPECT_EQ(host_->updateParamsUI(), PF_Err_NONE);
    EXPECT_TRUE(host_->uiUpdates().empty());
}

// A render starts the filter application. After setdown that process must be gone, the bridge
// folder empty and nothing leaked.
TEST_F(RealPlugin, SetdownLeavesNoProcessAndNoFile)
{
    HostWorld input(32, 32), output(32, 32);
    ASSERT_EQ(host_->render(input, output), PF_Err_NONE);
    const auto running = children();
    // Exactly one child: the filter application started for the render.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(host_->globalSetdown(), PF_Err_NONE);
    for (int pid : running)
        EXPECT_TRUE(vanishes(pid)) << "the filter application " << pid << " is left";
    for (const auto& e : fs::directory_iterator(rpc()))
        ADD_FAILURE() << "left behind: " << e.path();
    // gtest streams the message only on failure, so front() is reached only when the list has an
    // entry.
    EXPECT_TRUE(host_->leaks().empty()) << host_->leaks().front();
    // Reset here so TearDown finds no host and does not set down a second time.
    host_.reset();
}
