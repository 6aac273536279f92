// The After Effects plug-in's parameters, values and frames, driven by the test host with a stand-in filter
// application.

#include "tests/plugins/ae/every_kind.h"
#include "tests/plugins/ae/fake_fixture.h"

#include <cstring>
#include <future>

using namespace Norvo;
using namespace Norvo::Test;
using namespace Norvo::Test::AE;
using namespace std::chrono_literals;

namespace {

// Two sliders with neither name nor default.
const char kTwoBareSliders[] = R"(param
{
    id 11
    type slider
}
param
{
    id 12
    type slider
}
)";

PF_ParamDef slider(int id, double value)
{
    PF_ParamDef def;
    // PF_ParamDef is a plain C struct, so it is zeroed first: name, flags, ranges and defaults
    // stay zero, and each test sees only the id and value it chose.
    std::memset(&def, 0, sizeof def);
    def.uu.id = id;
    def.param_type = PF_Param_FLOAT_SLIDER;
    def.u.fs_d.value = value;
    return def;
}

} // namespace

TEST_F(FakePlugin, ParameterSetupFollowsTheDescription)
{
    Host& h = readyHost(kEveryKind);
    EXPECT_EQ(h.lastOutData().num_params, kCount);
    const auto p = h.params();
    ASSERT_EQ(p.size(), static_cast<std::size_t>(kCount));
    // Index 0 is the layer parameter, so the description's parameters start at index 1.
    EXPECT_EQ(p[0].param_type, PF_Param_LAYER);

    // Entry 0 is never read because the loop starts at 1. The order follows the description, not
    // the ids: the preset (31) comes first, and the Fine slider (9) comes before the group end (8)
    // that closes the group.
    const int ids[] = {0, 31, 1, 2, 3, 4, 5, 6, 7, 9, 8};
    for (int i = 1; i < kCount; ++i)
        EXPECT_EQ(p[i].uu.id, ids[i]) << i;

    EXPECT_EQ(p[iPreset].param_type, PF_Param_POPUP);
    EXPECT_STREQ(p[iPreset].name, "Preset");
    // EXPECT_EQ on the whole flags word, so supervise must be the only flag set.
    EXPECT_EQ(p[iPreset].flags, PF_ParamFlag_SUPERVISE);
    // Popup values count from 1. Here there are three choices, the default is the second
    // ("Default") and the value 3 selects "Other".
    EXPECT_EQ(p[iPreset].u.pd.num_choices, 3);
    EXPECT_EQ(p[iPreset].u.pd.dephault, 2);
    EXPECT_EQ(p[iPreset].u.pd.value, 3);
    EXPECT_STREQ(p[iPreset].u.pd.u.namesptr, "Custom|Default|Other");

    EXPECT_EQ(p[iGroup].param_type, PF_Param_GROUP_START);
    EXPECT_STREQ(p[iGroup].name, "Group");
    EXPECT_EQ(p[iEnd].param_type, PF_Param_GROUP_END);
    // A group end carries no name of its own.
    EXPECT_STREQ(p[iEnd].name, "");

    EXPECT_EQ(p[iCheckbox].param_type, PF_Param_CHECKBOX);
    // The current value (off) is kept apart from the default (on), so the check proves the value
    // is not just copied from the default.
    EXPECT_EQ(p[iCheckbox].u.bd.value, 0);
    EXPECT_EQ(p[iCheckbox].u.bd.dephault, 1);
    EXPECT_STREQ(p[iCheckbox].u.bd.u.nameptr, "");

    const PF_FloatSliderDef& radius = p[iRadius].u.fs_d;
    EXPECT_EQ(p[iRadius].param_type, PF_Param_FLOAT_SLIDER);
    // value is a double, while the default and the ranges are floats in PF_FloatSliderDef, hence
    // the float literals on the lines below.
    EXPECT_EQ(radius.value, 4.0);
    EXPECT_EQ(radius.dephault, 3.0f);
    EXPECT_EQ(radius.valid_min, 1.0f);
    EXPECT_EQ(radius.slider_min, 1.0f);
    EXPECT_EQ(radius.valid_max, 10.0f);
    EXPECT_EQ(radius.slider_max, 10.0f);
    EXPECT_EQ(radius.precision, 0);
    EXPECT_STREQ(radius.value_desc, "");

    EXPECT_EQ(p[iAngle].param_type, PF_Param_ANGLE);
    EXPECT_EQ(p[iAngle].u.ad.value, 5931008); // 90.5 × 65536
    // Angles are 16.16 fixed point, so 45 degrees is 45 × 65536 = 2949120 and the range is ±180 ×
    // 65536.
    EXPECT_EQ(p[iAngle].u.ad.dephault, 45 * 65536);
    EXPECT_EQ(p[iAngle].u.ad.valid_min, -180 * 65536);
    EXPECT_EQ(p[iAngle].u.ad.valid_max, 180 * 65536);
    // Unlike the preset, the checkbox and the slider, the angle is not supervised, so no flag is
    // set.
    EXPECT_EQ(p[iAngle].flags, 0);

    const PF_ColorDef& tint = p[iTint].u.cd;
    EXPECT_EQ(p[iTint].param_type, PF_Param_COLOR);
    // The tint is disabled through ui_flags, not through flags.
    EXPECT_EQ(p[iTint].ui_flags, PF_PUI_DISABLED);
    // The channels are compared as vectors in alpha, red, green, blue order, so one failure shows
    // all four. The value is opaque red and the default is opaque blue.
    EXPECT_EQ((std::vector<int>{tint.value.alpha, tint.value.red, tint.value.green, tint.value.blue}),
              (std::vector<int>{255, 255, 0, 0}));
    EXPECT_EQ((std::vector<int>{tint.dephault.alpha, tint.dephault.red, tint.dephault.green, tint.dephault.blue}),
              (std::vector<int>{255, 0, 0, 255}));

    EXPECT_EQ(p[iAbout].param_type, PF_Param_BUTTON);
    // The About button is both a standard control only and invisible; the values text later marks
    // it as hidden.
    EXPECT_EQ(p[iAbout].ui_flags, PF_PUI_STD_CONTROL_ONLY | PF_PUI_INVISIBLE);
    EXPECT_EQ(p[iAbout].flags, PF_ParamFlag_SUPERVISE);
    // A button's caption goes through namesptr, the same field popups use for their choice list.
    EXPECT_STREQ(p[iAbout].u.button_d.u.namesptr, "About…");

    // No "max": 100; a value that is not an int: the default.
    EXPECT_STREQ(p[iLong].name, "A name much longer than thirty-");
    // The name above is cut to 31 characters, the most the host's 32-byte name field holds with
    // its terminator.
    EXPECT_EQ(p[iLong].u.fs_d.valid_min, 10.0f);
    EXPECT_EQ(p[iLong].u.fs_d.valid_max, 100.0f);
    EXPECT_EQ(p[iLong].u.fs_d.value, 20.0);
}

TEST_F(FakePlugin, CheckboxesArePopupsForHostCodeFour)
{
    // The host options are the application id, a version of 13.28, no suite made to fail, and
    // global data handed back. ATve is the host given code 4 in
    // HostCodeSentWithTheDescriptionRequest.
    Host& h = readyHost(kEveryKind, {fourCharCode("ATve"), {13, 28}, "", true});
    const auto p = h.params();
    // For this host the checkbox becomes a two-choice popup: value 1 is "Off" and value 2 is "On".
    EXPECT_EQ(p[iCheckbox].param_type, PF_Param_POPUP);
    EXPECT_EQ(p[iCheckbox].u.pd.num_choices, 2);
    EXPECT_STREQ(p[iCheckbox].u.pd.u.namesptr, "Off|On");
    EXPECT_EQ(p[iCheckbox].u.pd.value, 1);
    EXPECT_EQ(p[iCheckbox].u.pd.dephault, 1);

    // Turned on in the host, it reads as a checkbox that is on.
    h.setParam(iCheckbox, [](PF_ParamDef& d) { d.u.pd.value = 2; });
    HostWorld input(2, 2), output(2, 2);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    const auto render = recordedRender(requests(VRPC::M2S_Render).at(0));
    // 2 is the checkbox's id (see the ids table above), not its index.
    const auto checkbox = valueOf(render.values, 2);
    EXPECT_EQ(checkbox.get<std::string>("type"), "checkbox");
    EXPECT_EQ(checkbox.get<std::string>("value"), "true");
    // The description request carries the host code as a single int32 payload, here 4.
    EXPECT_EQ(requests(VRPC::M2S_ParamsSetup).at(0).data, VRPC::makeInt32Payload(4));
}

TEST_F(FakePlugin, ValuesTextDescribesEveryHostParameter)
{
    Host& h = readyHost(kEveryKind);
    HostWorld input(3, 2), output(3, 2);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    const auto values = recordedRender(requests(VRPC::M2S_Render).at(0)).values;
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kCount));

    struct Expected {
        int id;
        std::vector<std::pair<std::string, std::string>> keys; // in this order
    };
    // Each entry lists its keys in the order the values text must hold them. The angle goes as
    // degrees (90.5), not fixed point. The tint is packed ARGB: alpha 255 and red 255 give
    // 0xFFFF0000 = 4294901760. The layer carries only its id, and the group end has no name.
    const Expected expected[] = {
        {0, {{"id", "0"}}},
        {31, {{"id", "31"}, {"name", "Preset"}, {"supervise", "true"}, {"type", "combobox"}, {"value", "3"},
              {"values", "Custom|Default|Other"}}},
        {1, {{"id", "1"}, {"name", "Group"}, {"type", "startgroup"}}},
        {2, {{"id", "2"}, {"name", "Pre-Blur"}, {"supervise", "true"}, {"type", "checkbox"}, {"value", "false"}}},
        {3, {{"id", "3"}, {"name", "Radius"}, {"supervise", "true"}, {"type", "slider"}, {"value", "4"}}},
        {4, {{"id", "4"}, {"name", "Angle"}, {"type", "angle"}, {"value", "90.5"}}},
        {5, {{"id", "5"}, {"name", "Tint"}, {"disabled", "true"}, {"type", "color"}, {"value", "4294901760"}}},
        {6, {{"id", "6"}, {"name", "About"}, {"supervise", "true"}, {"hidden", "true"}, {"type", "button"},
             {"caption", "About…"}}},
        {7, {{"id", "7"}, {"name", "A name much longer than thirty-"}, {"type", "slider"}, {"value", "20"}}},
        {9, {{"id", "9"}, {"name", "Fine"}, {"type", "slider"}, {"value", "50"}}},
        {8, {{"id", "8"}, {"type", "endgroup"}}},
    };
    // The values are walked in step with the expected list, so both the order of the parameters
    // and the order of their keys are checked.
    auto param = values.begin();
    for (const Expected& e : expected) {
        ASSERT_NE(param, values.end());
        std::vector<std::pair<std::string, std::string>> keys;
        for (const auto& [key, value] : param->second)
            keys.emplace_back(key, value.data());
        EXPECT_EQ(keys, e.keys) << "id " << e.id;
        ++param;
    }
}

TEST_F(FakePlugin, RenderRequestCarriesTheFrame)
{
    Host& h = readyHost(kEveryKind);
    HostWorld input(4, 2), output(4, 2);
    // 32 bytes is 4 × 2 pixels of 4 bytes. They are written from the start of row 0 and run on
    // into row 1.
    for (int i = 0; i < 32; ++i)
        input.row(0)[i] = static_cast<unsigned char>(i * 7);
    Frame frame;
    // The downsample fractions 1/2 and 1/3 must reach the header as separate numerators and
    // denominators.
    frame.downsampleX = {1, 2};
    frame.downsampleY = {1, 3};
    frame.time = 7;
    frame.timeStep = 2;
    ASSERT_EQ(h.render(input, output, frame), PF_Err_NONE);

    const auto sent = requests(VRPC::M2S_Render);
    ASSERT_EQ(sent.size(), 1u);
    const auto r = recordedRender(sent[0]);
    const VRPC::RenderHeader& head = r.header;
    EXPECT_EQ(head.width, 4);
    EXPECT_EQ(head.height, 2);
    EXPECT_EQ((std::vector<int>{head.scaleXNum, head.scaleXDen, head.scaleYNum, head.scaleYDen}),
              (std::vector<int>{1, 2, 1, 3}));
    EXPECT_EQ(head.time, 7);
    EXPECT_EQ(head.timeStep, 2);
    // unread equals the number of parameters, kCount.
    EXPECT_EQ(head.unread, kCount);
    EXPECT_EQ(head.bytesPerChannel, 1);
    // The request is exactly three parts: the fixed header, textLength bytes of values text, and
    // the 32 pixel bytes.
    EXPECT_EQ(sent[0].data.size(), VRPC::kRenderHeaderSize + static_cast<std::size_t>(head.textLength) + 32);
    EXPECT_EQ(r.pixels, input.packed());
    // The fake application inverts every byte, so an input byte of 7 must come back as 248.
    std::vector<unsigned char> inverted = input.packed();
    for (auto& b : inverted)
        b = static_cast<unsigned char>(~b);
    EXPECT_EQ(output.packed(), inverted);
}

TEST_F(FakePlugin, RenderPacksAndUnpacksPaddedRows)
{
    Host& h = readyHost(kEveryKind);
    // Both worlds are 5 pixels (20 bytes) wide, with padding of 12 bytes on the input rows and 20
    // on the output rows. The packed form sent to the application holds no padding.
    HostWorld input(5, 3, 12), output(5, 3, 20);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            input.row(y)[x] = static_cast<unsigned char>(y * 20 + x);
    // 0xAB marks the output padding, so any write into it shows.
    output.fill(0xAB);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    EXPECT_EQ(recordedRender(requests(VRPC::M2S_Render).at(0)).pixels, input.packed());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(output.row(y)[x], static_cast<unsigned char>(~(y * 20 + x))) << y << "," << x;
        for (int x = 20; x < output.rowBytes(); ++x)
            EXPECT_EQ(output.row(y)[x], 0xAB) << "padding written, row " << y;
    }
}

TEST_F(FakePlugin, RenderNeverCopiesPastTheSmallerWorld)
{
    Host& h = readyHost(kEveryKind);
    HostWorld input(5, 3), output(3, 2);
    input.fill(0x10);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    // Only the 3 × 2 output is filled: every byte is ~0x10 = 0xEF, 24 bytes in all.
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(3 * 2 * 4, 0xEF));
}

TEST_F(FakePlugin, RenderFailuresLeaveTheOutputUntouched)
{
    struct Case {
        const char* mode;
        PF_Err expected; // 0: any error
    };
    // Only "status 7" has a known error code; for "short" and "die", any error will do.
    const Case cases[] = {{"status 7", 7}, {"short", 0}, {"die", 0}};
    Host& h = readyHost(kEveryKind);
    for (const Case& c : cases) {
        renderMode(c.mode);
        HostWorld input(6, 4), output(6, 4, 8);
        input.fill(0x22);
        output.fill(0x5A);
        const PF_Err err = h.render(input, output);
        if (c.expected)
            EXPECT_EQ(err, c.expected) << c.mode;
        else
            EXPECT_NE(err, PF_Err_NONE) << c.mode;
        // The output still holds only 0x5A; packed() leaves out the 8 bytes of row padding.
        EXPECT_EQ(output.packed(), std::vector<unsigned char>(6 * 4 * 4, 0x5A)) << c.mode;
    }
}

TEST_F(FakePlugin, RendersOnSeveralThreadsEachGetTheirOwnFrame)
{
    Host& h = readyHost(kEveryKind);
    constexpr int kThreads = 8;
    std::vector<HostWorld> inputs, outputs;
    for (int n = 0; n < kThreads; ++n) {
        // Each thread gets its own size (16 + n by 8 + n) and its own paddings, so a frame handed
        // to the wrong thread shows up as wrong bytes or a wrong length.
        inputs.emplace_back(16 + n, 8 + n, (n % 2) * 8);
        outputs.emplace_back(16 + n, 8 + n, (n % 3) * 4);
        inputs.back().fill(static_cast<unsigned char>(n * 10));
    }
    std::vector<std::future<PF_Err>> renders;
    for (int n = 0; n < kThreads; ++n)
        renders.push_back(std::async(std::launch::async, [&, n] { return h.render(inputs[n], outputs[n]); }));
    for (auto& r : renders)
        EXPECT_EQ(r.get(), PF_Err_NONE);
    // Each output must be the complement of its own fill: thread 3 fills 30 and must get 225.
    for (int n = 0; n < kThreads; ++n)
        EXPECT_EQ(outputs[n].packed(), std::vector<unsigned char>(inputs[n].packed().size(),
                                                                  static_cast<unsigned char>(~(n * 10))))
            << n;
    const auto sent = requests(VRPC::M2S_Render);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kThreads));
    const auto first = recordedRender(sent[0]).values;
    // The parameters never change between these renders, so all eight requests must carry the same
    // values text.
    for (const auto& r : sent)
        EXPECT_EQ(VRPC::serialize(recordedRender(r).values), VRPC::serialize(first));
}

TEST_F(FakePlugin, RenderBeforeAnyParameterSetupBuildsTheMapOnce)
{
    describe(kTwoBareSliders);
    Host& h = host();
    // Only global setup runs here; the parameter setup is skipped, as when a saved project is
    // opened.
    ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
    // A project opened with the effect applied: the host has the parameters.
    PF_ParamDef layer;
    std::memset(&layer, 0, sizeof layer);
    // The host-side sliders have id 0. Their values 7 and 9 must land on ids 11 and 12 by
    // position.
    h.setParams({layer, slider(0, 7), slider(0, 9)});
    std::vector<std::future<PF_Err>> renders;
    std::vector<HostWorld> inputs(6, HostWorld(4, 4)), outputs(6, HostWorld(4, 4));
    // Six renders race to build the parameter map. The single description request checked below
    // proves it is built once.
    for (int n = 0; n < 6; ++n)
        renders.push_back(std::async(std::launch::async, [&, n] { return h.render(inputs[n], outputs[n]); }));
    for (auto& r : renders)
        EXPECT_EQ(r.get(), PF_Err_NONE);
    EXPECT_EQ(requests(VRPC::M2S_ParamsSetup).size(), 1u);
    for (const auto& r : requests(VRPC::M2S_Render)) {
        const auto values = recordedRender(r).values;
        // The layer plus the two sliders.
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(valueOf(values, 11).get<std::string>("value"), "7");
        EXPECT_EQ(valueOf(values, 12).get<std::string>("value"), "9");
    }
}

TEST_F(FakePlugin, ChangeBeforeAnyParameterSetupIsSentAndApplied)
{
    describe(kTwoBareSliders);
    // The application answers the coming change by setting id 12 to 30.
    answerChanges("param\n{\n    id 12\n    value 30\n}\n");
    Host& h = host();
    ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
    // A project reopened with the effect applied; the user's first act is a change.
    PF_ParamDef layer;
    std::memset(&layer, 0, sizeof layer);
    h.setParams({layer, slider(0, 7), slider(0, 9)});
    // Index 1 is the first slider (id 11); the 720 × 576 frame size travels with the change
    // request.
    ASSERT_EQ(h.userChangedParam(1, 720, 576), PF_Err_NONE);

    const auto sent = requests(VRPC::M2S_ParamChanged);
    ASSERT_EQ(sent.size(), 1u);
    const auto request = VRPC::parseParamChanged(sent[0].data);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 11);
    EXPECT_EQ(request->width, 720);
    EXPECT_EQ(request->height, 576);
    // The request text carries the host's current values, so id 11 is still 7.
    EXPECT_EQ(valueOf(VRPC::deserialize(request->text), 11).get<std::string>("value"), "7");
    // The answer is written into the host's parameter at index 2 (id 12), which is then flagged as
    // changed.
    EXPECT_EQ(h.params()[2].u.fs_d.value, 30.0);
    EXPECT_EQ(h.changeFlags()[2], PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(requests(VRPC::M2S_ParamsSetup).size(), 1u) << "the map is built from one description";
}

TEST_F(FakePlugin, ValuesFromAHostThatHoldsLessThanTheMap)
{
    describe(R"(param
{
    id 21
    type combobox
    values "A|B"
}
param
{
    id 22
    type button
    caption Go
}
param
{
    id 23
    type slider
}
)");
    Host& h = host();
    ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
    // Texts the host holds by pointer may be missing; the host also hands
    // in fewer parameters than the description has.
    PF_ParamDef layer, popup, button;
    std::memset(&layer, 0, sizeof layer);
    // The popup and the button start as copies of the zeroed layer, so their name and text
    // pointers are null.
    popup = button = layer;
    popup.param_type = PF_Param_POPUP;
    popup.u.pd.value = 2;
    button.param_type = PF_Param_BUTTON;
    // The host hands in three parameters while the description has three plus the layer, so slider
    // 23 gets no host value.
    h.setParams({layer, popup, button});
    HostWorld input(4, 4), output(4, 4);
    ASSERT_EQ(h.render(input, output), PF_Err_NONE);
    const auto values = recordedRender(requests(VRPC::M2S_Render).at(0)).values;
    // Only what the host holds is sent: the layer, 21 and 22.
    ASSERT_EQ(values.size(), 3u);
    // A null text pointer still produces the key, with empty text. The "missing" fallback would
    // only show if the key were left out.
    EXPECT_EQ(valueOf(values, 21).get<std::string>("values", "missing"), "");
    EXPECT_EQ(valueOf(values, 22).get<std::string>("caption", "missing"), "");
}

TEST_F(FakePlugin, TextsHandedToTheHostOutliveANewSetup)
{
    Host& h = readyHost(kEveryKind);
    // This copy keeps pointers into the texts the first setup handed to the host.
    const auto first = h.params();
    describe("param\n{\n    id 40\n    type combobox\n    values \"X|Y\"\n}\n");
    ASSERT_EQ(h.paramsSetup(), PF_Err_NONE);
    // The layer plus the one combobox of the new description.
    ASSERT_EQ(h.params().size(), 2u);
    // The host may still read what the first setup gave it.
    EXPECT_STREQ(first[iPreset].u.pd.u.namesptr, "Custom|Default|Other");
    EXPECT_STREQ(first[iAbout].u.button_d.u.namesptr, "About…");
    EXPECT_STREQ(h.params()[1].u.pd.u.namesptr, "X|Y");
}

TEST_F(FakePlugin, HostCodeSentWithTheDescriptionRequest)
{
    struct Case {
        A_long applicationId;
        int32_t code;
    };
    // FXTC and CTXF give 1, PrMr and rMrP give 2, OpFX gives 3, ATve gives 4, and any other id
    // gives 0.
    const Case cases[] = {{fourCharCode("FXTC"), 1}, {fourCharCode("PrMr"), 2}, {fourCharCode("OpFX"), 3},
                          {fourCharCode("ATve"), 4}, {fourCharCode("CTXF"), 1}, {fourCharCode("rMrP"), 2},
                          {fourCharCode("XXXX"), 0}};
    describe(kEveryKind);
    for (const Case& c : cases) {
        Host& h = host({c.applicationId, {13, 28}, "", true});
        ASSERT_EQ(h.globalSetup(), PF_Err_NONE);
        ASSERT_EQ(h.paramsSetup(), PF_Err_NONE);
        EXPECT_EQ(requests(VRPC::M2S_ParamsSetup).back().data, VRPC::makeInt32Payload(c.code)) << c.code;
        // The setdown lets the next case start from a fresh global setup.
        h.globalSetdown();
    }
    // An unknown id is logged as its four characters; LogFilesAndTheChildsStartArguments shows an
    // unprintable id logged in hex instead.
    EXPECT_NE(thunkLog().find("Unknown Host ID: XXXX\n"), std::string::npos);
}

TEST_F(FakePlugin, DeepWorldsGoAsTwoBytesPerChannel)
{
    Host& h = readyHost(kEveryKind);
    // The fourth argument asks for a deep world: 3 × 2 pixels × 4 channels × 2 bytes = 48 bytes.
    HostWorld input(3, 2, 0, true), output(3, 2, 0, true);
    input.fill(0x31);
    output.fill(0x5A);
    // The filter application draws 8-bit frames only and refuses this one.
    EXPECT_EQ(h.render(input, output), VRPC::RenderRefused);
    const auto sent = requests(VRPC::M2S_Render);
    ASSERT_EQ(sent.size(), 1u);
    VRPC::RenderHeader head;
    // The header is read with memcpy from the start of the request.
    std::memcpy(&head, sent[0].data.data(), sizeof head);
    EXPECT_EQ(head.bytesPerChannel, 2);
    EXPECT_EQ(sent[0].data.size(), VRPC::kRenderHeaderSize + static_cast<std::size_t>(head.textLength) + 3 * 2 * 8);
    // The refusal leaves the output as filled.
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(3 * 2 * 8, 0x5A));
}

TEST_F(FakePlugin, HostAbortEndsAWaitingRender)
{
    renderMode("slow 3000");
    Host& h = readyHost(kEveryKind);
    HostWorld input(8, 8), output(8, 8);
    input.fill(0x40);
    output.fill(0x5A);
    // With the host's abort check answering cancel, the render returns that error instead of
    // waiting for the slow drawing.
    h.setAbortResult(PF_Interrupt_CANCEL);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(h.render(input, output), PF_Interrupt_CANCEL);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s) << "the render waited for the drawing";
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 8 * 4, 0x5A));

    // The bridge and the child stay: the next frame is drawn.
    h.setAbortResult(PF_Err_NONE);
    renderMode("invert");
    EXPECT_EQ(h.render(input, output), PF_Err_NONE);
    // The second render draws normally: ~0x40 = 0xBF.
    EXPECT_EQ(output.packed(), std::vector<unsigned char>(8 * 8 * 4, 0xBF));
    // The abort did not start a new child.
    EXPECT_EQ(started().size(), 1u);
}
