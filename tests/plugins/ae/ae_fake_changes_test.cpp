// The After Effects plug-in's parameter changes and interface updates,
// driven by the test host with a stand-in filter application.

#include "tests/plugins/ae/every_kind.h"
#include "tests/plugins/ae/fake_fixture.h"

using namespace Norvo;
using namespace Norvo::Test;
using namespace Norvo::Test::AE;

// Changing radius sends exactly one change request, carrying the parameter id, the frame size and
// the new value. The values answered for other ids are then written into the host's parameters.
TEST_F(FakePlugin, ChangedParameterWritesTheAnsweredValues)
{
    answerChanges(R"(param
{
    id 3
    value 30
}
param
{
    id 4
    value 90.50005
}
param
{
    id 2
    value true
}
param
{
    id 5
    force true
}
param
{
    id 31
    value 1
}
param
{
    id 99
    value 5
}
param
{
    id 7
    value 10
}
param
{
    id 9
    value 50.00005
}
)");
    Host& h = readyHost(kEveryKind);
    // Radius is set to 6 before the change so that the request can be checked for "6".
    h.setParam(iRadius, [](PF_ParamDef& d) { d.u.fs_d.value = 6; });
    ASSERT_EQ(h.userChangedParam(iRadius, 1920, 1080), PF_Err_NONE);

    const auto sent = requests(VRPC::M2S_ParamChanged);
    ASSERT_EQ(sent.size(), 1u);
    const auto request = VRPC::parseParamChanged(sent[0].data);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 3);
    EXPECT_EQ(request->width, 1920);
    EXPECT_EQ(request->height, 1080);
    // The request text is parsed again, and the "value" of entry id 3 is read back as a string.
    EXPECT_EQ(valueOf(VRPC::deserialize(request->text), 3).get<std::string>("value"), "6");

    const auto flags = h.changeFlags();
    const auto p = h.params();
    ASSERT_EQ(flags.size(), static_cast<std::size_t>(kCount));
    struct Case {
        int index;
        bool changed;
    };
    // Angle and fine are expected unchanged because their answered values, 90.50005 and 50.00005,
    // come out equal to what they already hold. Group gets no answer.
    const Case cases[] = {{iRadius, true},  {iAngle, false}, {iCheckbox, true}, {iTint, true},
                          {iPreset, true},  {iLong, true},   {iFine, false},    {iGroup, false}};
    for (const Case& c : cases)
        EXPECT_EQ(flags[c.index], c.changed ? PF_ChangeFlag_CHANGED_VALUE : 0) << c.index;
    EXPECT_EQ(p[iRadius].u.fs_d.value, 30.0);
    // 5931008 is 90.5 in the host's 16.16 fixed-point angle (90.5 × 65536), so the extra 0.00005
    // rounds away.
    EXPECT_EQ(p[iAngle].u.ad.value, 5931008);
    EXPECT_EQ(p[iCheckbox].u.bd.value, 1);
    EXPECT_EQ(p[iTint].u.cd.value.red, 255); // rewritten unchanged
    EXPECT_EQ(p[iPreset].u.pd.value, 1);
    EXPECT_EQ(p[iLong].u.fs_d.value, 10.0) << "a lower value is a change too";
    EXPECT_EQ(p[iFine].u.fs_d.value, 50.0);
}

// A preset change whose answer forces the checkbox is applied on each of three host codes. Where
// the checkbox is shown as a popup, 2 stands for true and 1 for false.
TEST_F(FakePlugin, PresetCheckboxValuesSetTheCheckboxOnEveryHost)
{
    for (const char* value : {"true", "false"}) {
        for (const A_long code : {fourCharCode("FXTC"), fourCharCode("PrMr"), fourCharCode("ATve")}) {
            SCOPED_TRACE(std::string(value) + " on host " + std::to_string(code));
            answerChanges(std::string("param\n{\n    id 2\n    force true\n    value ") + value + "\n}\n");
            Host& h = readyHost(kEveryKind, {code, {13, 28}, "", true});
            // Start from the other state.
            const bool on = std::string(value) == "true";
            // The start value is the opposite of the answered one, so a write that was skipped
            // would show as a failure.
            h.setParam(iCheckbox, [&](PF_ParamDef& d) {
                if (d.param_type == PF_Param_POPUP)
                    d.u.pd.value = on ? 1 : 2;
                else
                    d.u.bd.value = on ? 0 : 1;
            });
            ASSERT_EQ(h.userChangedParam(iPreset, 1920, 1080), PF_Err_NONE);
            const PF_ParamDef d = h.params()[iCheckbox];
            EXPECT_EQ(h.changeFlags()[iCheckbox], PF_ChangeFlag_CHANGED_VALUE);
            if (d.param_type == PF_Param_POPUP)
                EXPECT_EQ(d.u.pd.value, on ? 2 : 1);
            else
                EXPECT_EQ(d.u.bd.value, on ? 1 : 0);
            // Each iteration sets down globally, so that the next host code starts from a fresh
            // session.
            h.globalSetdown();
        }
    }
}

// The update request carries every parameter, but only answered entries that alter a flag come
// back as interface updates. Angle's "hidden false" changes nothing and is dropped, so tint and
// about must have held the flags their entries clear.
TEST_F(FakePlugin, InterfaceUpdateAppliesHiddenAndDisabled)
{
    answerChanges(R"(param
{
    id 3
    hidden true
}
param
{
    id 5
    disabled false
}
param
{
    id 6
    hidden false
}
param
{
    id 4
    hidden false
}
)");
    Host& h = readyHost(kEveryKind);
    ASSERT_EQ(h.updateParamsUI(), PF_Err_NONE);
    const auto sent = requests(VRPC::M2S_UpdateUI);
    ASSERT_EQ(sent.size(), 1u);
    // The payload is expected to hold one entry for each of the kCount parameters.
    EXPECT_EQ(VRPC::deserialize(VRPC::payloadText(sent[0].data)).size(), static_cast<std::size_t>(kCount));

    const auto updates = h.uiUpdates();
    ASSERT_EQ(updates.size(), 3u) << "an entry that changes no flag is not sent";
    EXPECT_EQ(updates[0].index, iRadius);
    EXPECT_EQ(updates[0].def.ui_flags, PF_PUI_INVISIBLE);
    EXPECT_EQ(updates[0].def.u.fs_d.value, 4.0) << "the copy keeps the value";
    EXPECT_EQ(updates[1].index, iTint);
    EXPECT_EQ(updates[1].def.ui_flags, 0);
    EXPECT_EQ(updates[2].index, iAbout);
    EXPECT_EQ(updates[2].def.ui_flags, PF_PUI_STD_CONTROL_ONLY);
}

TEST_F(FakePlugin, InterfaceUpdateWithoutTheParamUtilsSuite)
{
    answerChanges("param\n{\n    id 3\n    hidden true\n}\n");
    // The host is set up without the parameter-utilities suite, so the update fails with a
    // callback error and nothing is applied.
    Host& h = readyHost(kEveryKind, {fourCharCode("FXTC"), {13, 28}, kPFParamUtilsSuite, true});
    EXPECT_EQ(h.updateParamsUI(), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_TRUE(h.uiUpdates().empty());
}
