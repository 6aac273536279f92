// The OpenFX plug-in as a host sees it: its exports and record, the actions
// it answers, what it needs of the host, and the parameters it defines from
// the filter application's description. Every case loads the real bundle
// (with the fake classic application inside) in this process.

#include "tests/plugins/ofx/ofx_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

std::set<std::string> exportedSymbols(const std::string& file)
{
    std::set<std::string> names;
    FILE* nm = ::popen(("nm -D --defined-only '" + file + "'").c_str(), "r");
    if (!nm)
        return names;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        names.insert(s.substr(s.rfind(' ') + 1));
    }
    ::pclose(nm);
    return names;
}

TEST(OfxPluginRecord, OnlyTheTwoEntryPointsAreExported)
{
    for (const char* bundle : {OFX_BUNDLE, OFX_FAKE_BUNDLE}) {
        const auto names = exportedSymbols(TestHost::codeFileOf(bundle));
        EXPECT_EQ(names, (std::set<std::string>{"OfxGetNumberOfPlugins", "OfxGetPlugin"})) << bundle;
    }
}

TEST(OfxPluginRecord, IdentityAndDescription)
{
    TestHost host;
    std::string why;
    ASSERT_TRUE(host.loadBinary(OFX_FAKE_BUNDLE, &why)) << why;
    EXPECT_EQ(host.numberOfPlugins(), 1);
    const OfxPlugin* p = host.plugin(0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(p->apiVersion, 1);
    EXPECT_STREQ(p->pluginIdentifier, "com.norvo.linecastclassic");
    EXPECT_EQ(p->pluginVersionMajor, 1u);
    EXPECT_EQ(p->pluginVersionMinor, 601u);
    EXPECT_EQ(host.plugin(1), nullptr);

    ASSERT_EQ(host.describe(), StatOK);
    const PropertySet& d = host.descriptor().props;
    EXPECT_EQ(d.string(PropLabel), "Linecast Classic");
    EXPECT_EQ(d.string(PluginPropGrouping), "NORVO");
    EXPECT_EQ(d.strings(PropSupportedContexts), std::vector<std::string>{ContextFilter});
    EXPECT_EQ(d.strings(PropSupportedPixelDepths),
              (std::vector<std::string>{BitDepthByte, BitDepthShort, BitDepthFloat}));
    EXPECT_EQ(d.string(PropPluginDescription), "OpenFX plugin for NORVO Linecast Classic");
    EXPECT_EQ(d.string(PluginRenderThreadSafety), RenderFullySafe);
    EXPECT_EQ(d.integer(PluginPropHostFrameThreading), 0);
    EXPECT_EQ(d.integer(PropSupportsTiles), 0);
    EXPECT_TRUE(host.unloadBinary()) << "the code stays mapped after dlclose";
}

TEST(OfxActions, UnknownActionsGetTheDefaultReply)
{
    TestHost host;
    startEffect(host);
    struct Case {
        const char* action;
        OfxStatus status;
    };
    const Case cases[] = {
        {ActionGetRegionOfDefinition, StatReplyDefault},
        {"OfxActionLoadX", StatReplyDefault},
        {"OfxActionLoa", StatReplyDefault},
        {"", StatReplyDefault},
        {"OfxImageEffectActionGetClipPreferences", StatReplyDefault},
        {ActionLoad, StatOK}, // again: the remembered connection
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.sendAction(c.action), c.status) << c.action;
    EXPECT_EQ(host.destroyInstance(), StatOK);
    EXPECT_EQ(host.unload(), StatOK);
}

// The suites are fetched once per process: each case loads the binary anew,
// which a real unload makes possible.
TEST(OfxActions, DescribeNeedsTheFourSuitesItCalls)
{
    struct Case {
        const char* missing;
        OfxStatus status;
    };
    const Case cases[] = {
        {ImageEffectSuite, StatErrMissingHostFeature}, {PropertySuite, StatErrMissingHostFeature},
        {ParameterSuite, StatErrMissingHostFeature},   {MessageSuite, StatErrMissingHostFeature},
        {MemorySuite, StatOK},                          {MultiThreadSuite, StatOK},
        {InteractSuite, StatOK},
    };
    for (const Case& c : cases) {
        HostOptions options;
        options.missingSuites = {c.missing};
        TestHost host(options);
        std::string why;
        ASSERT_TRUE(host.loadBinary(OFX_FAKE_BUNDLE, &why)) << why;
        EXPECT_EQ(host.describe(), c.status) << c.missing;
        // The other actions that call suites refuse the same way.
        EXPECT_EQ(host.describeInContext(), c.status == StatOK ? StatOK : StatErrMissingHostFeature) << c.missing;
        ASSERT_TRUE(host.unloadBinary());
    }
}

TEST(OfxDescribeInContext, ClipsAndParametersFromTheDescription)
{
    TestHost host;
    startEffect(host);
    Effect& e = host.contextDescriptor();
    for (const char* clip : {SourceClip, OutputClip}) {
        ASSERT_TRUE(e.clips.count(clip)) << clip;
        EXPECT_EQ(e.clips[clip]->props.strings(PropSupportedComponents),
                  (std::vector<std::string>{ComponentRGB, ComponentRGBA}));
    }
    std::vector<std::string> order;
    for (const auto& p : e.params.params)
        order.push_back(p->name);
    // "about" first, then by id; the group end defines nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"about", kPreset, kTone, kGain, kInvert, kAngle, kPaper, kReset,
                                               kSecret, kLocked}));

    auto props = [&](const char* name) -> const PropertySet& { return e.params.find(name)->props; };
    EXPECT_EQ(e.params.find("about")->type, ParamTypePushButton);
    EXPECT_EQ(props("about").string(PropLabel), "About NORVO Linecast Classic");
    EXPECT_EQ(props("about").string(PropIcon), "norvo-normal.svg");

    struct Row {
        const char* name;
        const char* type;
        const char* label;
        const char* parent;
        int mayWrite;
    };
    const Row rows[] = {
        {kPreset, ParamTypeChoice, "Preset", "", 1},   {kTone, ParamTypeGroup, "Tone", "", 0},
        {kGain, ParamTypeDouble, "Gain", kTone, 1},    {kInvert, ParamTypeBoolean, "Invert", kTone, 1},
        {kAngle, ParamTypeDouble, "Angle", kTone, 1},  {kPaper, ParamTypeRGB, "Paper", "", 1},
        {kReset, ParamTypePushButton, "Reset all", "", 0}, {kSecret, ParamTypeBoolean, "Secret", "", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(e.params.find(r.name)->type, r.type);
        EXPECT_EQ(props(r.name).string(PropLabel), r.label);
        EXPECT_EQ(props(r.name).string(ParamPropParent), r.parent);
        EXPECT_EQ(props(r.name).integer(ParamPropPluginMayWrite), r.mayWrite);
    }
    EXPECT_EQ(props(kPreset).strings(ParamPropChoiceOption), (std::vector<std::string>{"Custom", "Default", "Dark"}));
    EXPECT_EQ(props(kPreset).integer(ParamPropDefault), 1); // "def" 2 counts from 1
    EXPECT_EQ(props(kGain).string(ParamPropDoubleType), ParamDoubleTypePlain);
    EXPECT_EQ(props(kGain).number(ParamPropDefault), 100);
    EXPECT_EQ(props(kGain).number(ParamPropMin), 0);
    EXPECT_EQ(props(kGain).number(ParamPropMax), 200);
    EXPECT_EQ(props(kGain).number(ParamPropDisplayMin), 0);
    EXPECT_EQ(props(kGain).number(ParamPropDisplayMax), 200);
    EXPECT_EQ(props(kAngle).string(ParamPropDoubleType), ParamDoubleTypeAngle);
    EXPECT_EQ(props(kAngle).number(ParamPropDefault), 45);
    EXPECT_EQ(props(kAngle).number(ParamPropMin), -180);
    EXPECT_EQ(props(kAngle).number(ParamPropMax), 180);
    EXPECT_EQ(props(kInvert).integer(ParamPropDefault), 0);
    EXPECT_EQ(props(kPaper).numbers(ParamPropDefault), (std::vector<double>{0, 1, 0})); // 0xFF00FF00

    // A new instance shows hidden and disabled entries disabled.
    for (const auto& [name, enabled] : {std::pair{kGain, 1}, {kSecret, 0}, {kLocked, 0}, {kPreset, 1}})
        EXPECT_EQ(host.param(name)->props.integer(ParamPropEnabled), enabled) << name;
    EXPECT_EQ(host.instance().props.string(PluginRenderThreadSafety), RenderFullySafe);
}

TEST(OfxDescribeInContext, ASecondDescribeUsesTheKeptRecords)
{
    TestHost host;
    startEffect(host);
    ASSERT_EQ(host.describeInContext(), StatOK);
    EXPECT_EQ(host.contextDescriptor().params.params.size(), 10u);
}

} // namespace
