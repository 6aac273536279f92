// The OpenFX plug-in as a host sees it: its exports and record, the actions
// it answers, what it needs of the host, and the parameters it defines from
// the filter application's description. Every case loads the real bundle
// (with the fake classic application inside) in this process.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

// Runs nm on the file and keeps each output line's last space-separated field, the symbol name,
// after trimming the newline and trailing spaces. If the pipe cannot be opened the set is empty,
// which fails the comparison that uses it.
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
        // For a line without a space, rfind gives npos, and npos + 1 wraps to 0, so the whole line
        // is taken as the name.
        names.insert(s.substr(s.rfind(' ') + 1));
    }
    ::pclose(nm);
    return names;
}

TEST(OfxPluginRecord, OnlyTheTwoEntryPointsAreExported)
{
    // Both bundles, the real one and the one with the fake application, must export exactly the
    // two OpenFX entry points and nothing else.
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
    // There is one plug-in in the bundle, so index 1 must give a null pointer rather than a
    // record.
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
    // Passes only if the code file is really unmapped after dlclose; the per-case reloads further
    // on depend on it.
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
    // Near misses of "OfxActionLoad" one character longer or shorter, and the empty name, all get
    // the default reply, so action names are matched whole, not by prefix.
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
    // Only a missing image effect, property, parameter or message suite makes describe fail;
    // without the memory, multi-thread or interact suite it still succeeds.
    const Case cases[] = {
        {ImageEffectSuite, StatErrMissingHostFeature}, {PropertySuite, StatErrMissingHostFeature},
        {ParameterSuite, StatErrMissingHostFeature},   {MessageSuite, StatErrMissingHostFeature},
        {MemorySuite, StatOK},                          {MultiThreadSuite, StatOK},
        {InteractSuite, StatOK},
    };
    for (const Case& c : cases) {
        HostOptions options;
        // The named suite is left out of what this host offers the plug-in.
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
    // Both the source and the output clip must take RGB and RGBA.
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
    // The group and the push buttons are the entries the plug-in may not write; every other entry
    // may be written.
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

// A parameter as a host shows it: name, type, group, default and choices.
std::string shownAs(const Param& p)
{
    std::ostringstream text;
    // Strips the common type prefix, so "OfxParamTypeChoice" shows as "Choice".
    text << p.name << " " << p.type.substr(std::strlen("OfxParamType"));
    const std::string parent = p.props.string(ParamPropParent).value_or("");
    if (!parent.empty())
        text << " in " << parent;
    // Doubles and colours show every default component; groups and push buttons show no default at
    // all.
    if (p.type == ParamTypeDouble || p.type == ParamTypeRGB) {
        text << " default";
        for (double v : p.props.numbers(ParamPropDefault))
            text << " " << v;
    } else if (p.type == ParamTypeBoolean || p.type == ParamTypeChoice) {
        // A missing integer default would show as −99, a value no expected line contains.
        text << " default " << p.props.integer(ParamPropDefault).value_or(-99);
    }
    if (p.type == ParamTypeChoice) {
        text << " of";
        for (const auto& option : p.props.strings(ParamPropChoiceOption))
            text << " [" << option << "]";
    }
    return text.str();
}

// The effect's parameters after its "about" button, as shownAs() shows them.
std::vector<std::string> shownParameters(TestHost& host)
{
    std::vector<std::string> shown;
    for (const auto& p : host.contextDescriptor().params.params)
        if (p->name != "about")
            shown.push_back(shownAs(*p));
    return shown;
}

// The fake application describes what each case writes. The plug-in keeps
// the records for its process's life, so each case loads it anew.
class OfxDescription : public ::testing::Test {
protected:
    // Each test gets its own description file, and describe() must write it before a host loads
    // the bundle for the fake application to read it.
    void SetUp() override { ::setenv("FAKE_CLASSIC_DESCRIPTION", file_.c_str(), 1); }
    void TearDown() override { ::unsetenv("FAKE_CLASSIC_DESCRIPTION"); }
    void describe(const std::string& info) const { Norvo::Test::writeFile(file_, info); }

    Norvo::Test::TempDir dir_;
    // Initialised from dir_, which works only because dir_ is declared above it; members are
    // constructed in declaration order.
    std::string file_ = dir_.file("description.info");
};

TEST_F(OfxDescription, EntriesBecomeParametersByKindInTheOrderOfTheirIds)
{
    struct Case {
        const char* what;
        const char* description;
        std::vector<std::string> shown;
    };
    // Choice defaults count from 1 and are clamped into the list: def 5 among A|B|C gives index 2,
    // while def 0 or no def gives 0. An empty value gives one blank option, and "|" gives two.
    const Case cases[] = {
        {"choice defaults count from 1 and stay in the list",
         "param { id 1 name A type combobox def 1 values A|B|C }\n"
         "param { id 2 name B type combobox def 5 values A|B|C }\n"
         "param { id 3 name C type combobox values A|B|C }\n"
         "param { id 4 name D type combobox def 0 values A|B|C }\n",
         {"P_1 Choice default 0 of [A] [B] [C]", "P_2 Choice default 2 of [A] [B] [C]",
          "P_3 Choice default 0 of [A] [B] [C]", "P_4 Choice default 0 of [A] [B] [C]"}},
        {"no default, no values",
         "param { id 1 name Slider type slider min 0 max 10 }\n"
         "param { id 2 name Angle type angle }\n"
         "param { id 3 name Box type checkbox }\n"
         "param { id 4 name Paper type color }\n"
         "param { id 5 name Empty type combobox def 2 values \"\" }\n"
         "param { id 6 name One type combobox values Only }\n"
         "param { id 7 name Blanks type combobox values | }\n",
         {"P_1 Double default 0", "P_2 Double default 0", "P_3 Boolean default 0", "P_4 RGB default 0 0 0",
          "P_5 Choice default 0 of []", "P_6 Choice default 0 of [Only]", "P_7 Choice default 0 of [] []"}},
        {"an unknown type defines nothing; an entry without id is P_-1, the later one of two",
         "param { id 4 name Odd type wheel }\n"
         "param { name First type slider def 3 }\n"
         "param { id 2 name Known type checkbox def true }\n"
         "param { name Second type checkbox def true }\n",
         {"P_-1 Boolean default 1", "P_2 Boolean default 1"}},
        {"a group holds what lies between its start and end by id",
         "param { id 10 name Group type startgroup }\n"
         "param { id 11 name Inside type slider def 1 }\n"
         "param { id 12 type endgroup }\n"
         "param { id 13 name After type checkbox }\n",
         {"P_10 Group", "P_11 Double in P_10 default 1", "P_13 Boolean default 0"}},
        {"an end of group numbered before its members ends nothing after them",
         "param { id 10 name Group type startgroup }\n"
         "param { id 11 name Inside type slider def 1 }\n"
         "param { id 5 type endgroup }\n"
         "param { id 13 name After type checkbox }\n",
         {"P_10 Group", "P_11 Double in P_10 default 1", "P_13 Boolean in P_10 default 0"}},
    };
    // A fresh host per case, so the plug-in reads the rewritten description instead of records
    // from the previous case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        describe(c.description);
        TestHost host;
        startEffect(host);
        EXPECT_EQ(shownParameters(host), c.shown);
    }
}

TEST_F(OfxDescription, ASecondDescribeUsesTheKeptRecords)
{
    describe("param { id 1 name Look type combobox def 2 values A|B }\n"
             "param { id 2 name Gain type slider def 40 min 0 max 80 }\n");
    TestHost host;
    startEffect(host);
    const auto first = shownParameters(host);
    ASSERT_EQ(first, (std::vector<std::string>{"P_1 Choice default 1 of [A] [B]", "P_2 Double default 40"}));
    // Were the application asked again, it would describe otherwise now.
    describe("param { id 7 name Other type checkbox }\n");
    // The same loaded plug-in, asked to describe again, rebuilds the parameters from its kept
    // records: the slider's max of 80 survives even though the file now holds only a checkbox.
    ASSERT_EQ(host.describeInContext(), StatOK);
    EXPECT_EQ(shownParameters(host), first);
    EXPECT_EQ(host.contextDescriptor().params.find("P_2")->props.number(ParamPropMax), 80);
}

} // namespace
