// The user's edits travel to the filter application (the fake classic one)
// and its answers come back into the host's parameters.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "bridge/params.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

// A host with an instance whose application writes the id of every change
// request it gets into a file, keeps the values text of the last one, and
// answers with the text of a file while the test keeps one there.
class OfxChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FAKE_CLASSIC_LOG", log_.c_str(), 1);
        ::setenv("FAKE_CLASSIC_VALUES", values_.c_str(), 1);
        ::setenv("FAKE_CLASSIC_CHANGES", answer_.c_str(), 1);
        host_ = std::make_unique<TestHost>(options());
        startEffect(*host_);
    }
    void TearDown() override
    {
        host_.reset();
        for (const char* name : {"FAKE_CLASSIC_LOG", "FAKE_CLASSIC_VALUES", "FAKE_CLASSIC_CHANGES"})
            ::unsetenv(name);
    }
    virtual HostOptions options() { return {}; }

    // The ids of the change requests so far, one a line.
    std::string requests() const
    {
        std::string text = Norvo::Test::readFile(log_);
        return text;
    }
    Param& p(const char* name) { return *host_->param(name); }

    // The value the application got for `id` with the last change request.
    std::string sentValue(int id) const
    {
        for (const auto& [key, param] : Norvo::VRPC::deserialize(Norvo::Test::readFile(values_)))
            if (param.get<std::string>("id", "") == std::to_string(id))
                return param.get<std::string>("value", "(none)");
        return "(no entry)";
    }

    Norvo::Test::TempDir dir_;
    std::string log_ = dir_.file("changes.log");
    std::string values_ = dir_.file("values.info");
    std::string answer_ = dir_.file("changes.info");
    std::unique_ptr<TestHost> host_;
};

TEST_F(OfxChanges, ChoosingAPresetWritesItsValues)
{
    p(kPreset).integer = 2; // "Dark"
    EXPECT_EQ(host_->userEdit(kPreset), StatOK);
    EXPECT_EQ(p(kGain).value[0], 50);
    EXPECT_EQ(p(kInvert).integer, 1);
    EXPECT_EQ(p(kAngle).value[0], 30);
    EXPECT_EQ(p(kPreset).integer, 2);
    EXPECT_EQ(requests(), "1\n");
    EXPECT_EQ(host_->instance().params.editNames, std::vector<std::string>{"callback"});
    EXPECT_EQ(host_->instance().params.editDepth, 0);
}

TEST_F(OfxChanges, EditedValuesSelectTheMatchingPresetOrCustom)
{
    p(kPreset).integer = 2;
    ASSERT_EQ(host_->userEdit(kPreset), StatOK);
    // Back to the Default values in one batch of three edits.
    p(kGain).value[0] = 100;
    p(kInvert).integer = 0;
    p(kAngle).value[0] = 45;
    EXPECT_EQ(host_->userEdits({kGain, kInvert, kAngle}), StatOK);
    EXPECT_EQ(p(kPreset).integer, 1);
    p(kGain).value[0] = 77;
    EXPECT_EQ(host_->userEdit(kGain), StatOK);
    EXPECT_EQ(p(kPreset).integer, 0); // "Custom"
    EXPECT_EQ(requests(), "1\n-1\n3\n");
}

TEST_F(OfxChanges, AnswerDisablesAndEnablesAParameter)
{
    p(kInvert).integer = 1;
    ASSERT_EQ(host_->userEdit(kInvert), StatOK);
    EXPECT_EQ(p(kAngle).props.integer(ParamPropEnabled), 0);
    EXPECT_EQ(p(kAngle).props.integer(ParamPropSecret), 0); // disabled, still shown
    p(kInvert).integer = 0;
    ASSERT_EQ(host_->userEdit(kInvert), StatOK);
    EXPECT_EQ(p(kAngle).props.integer(ParamPropEnabled), 1);
}

TEST_F(OfxChanges, WhichEditsMakeARequest)
{
    struct Case {
        std::vector<std::string> batch;
        bool batched;
        const char* sent; // the id sent, or "" for none
    };
    const Case cases[] = {
        {{kGain}, true, "3\n"},
        {{kGain, kInvert}, true, "-1\n"},   // several edits: one request for all
        {{kSecret, kGain}, true, "-1\n"},   // no supervise check for a batch
        {{}, true, ""},                     // an empty batch sends nothing
        {{kSecret}, true, ""},              // not supervised
        {{kGain}, false, "3\n"},            // outside a batch: at once
        {{"P_x"}, false, ""},
        {{"P_-3"}, false, ""},
        {{"Gain"}, false, ""},
        {{kReset}, false, ""},              // a button the application does not supervise
    };
    std::string expected;
    for (const Case& c : cases) {
        if (c.batched) {
            EXPECT_EQ(host_->userEdits(c.batch), StatOK);
        } else {
            EXPECT_EQ(host_->userEditUnbatched(c.batch.front()), StatOK);
        }
        expected += c.sent;
        EXPECT_EQ(requests(), expected) << (c.batch.empty() ? "(empty)" : c.batch.front());
    }
}

// A colour goes as alpha 255 and each channel times 255, rounded half away
// from zero and held to 0..255.
TEST_F(OfxChanges, ColoursAreSentPackedAndRounded)
{
    struct Case {
        double rgb[3];
        uint32_t sent;
    };
    const Case cases[] = {
        {{0.2, 0.4, 0.6}, 0xFF336699u},
        {{0.5, 127.4 / 255, 0.5 / 255}, 0xFF807F01u},
        {{1.2, -0.1, 1.0}, 0xFFFF00FFu},
        {{0, 0, 0}, 0xFF000000u},
    };
    for (const Case& c : cases) {
        std::copy(std::begin(c.rgb), std::end(c.rgb), p(kPaper).value);
        ASSERT_EQ(host_->userEdit(kPaper), StatOK);
        EXPECT_EQ(sentValue(7), std::to_string(c.sent)) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
    }
}

// The answer's values are written by the parameter's kind: a colour by its
// channels, a number only beyond a small difference unless forced, a choice
// counted from 1; ids the effect lacks are passed over.
TEST_F(OfxChanges, AnsweredValuesAreWrittenByKind)
{
    struct Case {
        const char* what;
        const char* answer;
        const char* param;
        std::vector<double> after; // double, RGB, or the choice index
        int writes;
    };
    const Case cases[] = {
        {"a colour", "param { id 7 value 4281558681 }", kPaper, {0.2, 0.4, 0.6}, 1},
        {"a colour whose alpha alone differs", "param { id 7 value 3368601 }", kPaper, {0.2, 0.4, 0.6}, 0},
        {"a number 0.00005 off", "param { id 3 value 77.00005 }", kGain, {77}, 0},
        {"a number 0.0002 off", "param { id 3 value 77.0002 }", kGain, {77.0002}, 1},
        {"a number 0.00005 off, forced", "param { id 3 value 77.00005 force true }", kGain, {77.00005}, 1},
        {"an unknown id among others", "param { id 99 value 5 }\nparam { id 5 value 12 }", kAngle, {12}, 1},
        {"a choice, forced", "param { id 1 value 3 force true }", kPreset, {2}, 1},
        {"the choice there is", "param { id 1 value 3 }", kPreset, {2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Norvo::Test::writeFile(answer_, c.answer);
        p(kGain).value[0] = 77;
        const int before = host_->pluginWrites();
        ASSERT_EQ(host_->userEdit(kGain), StatOK);
        EXPECT_EQ(host_->pluginWrites() - before, c.writes);
        const Param& q = p(c.param);
        if (q.type == ParamTypeChoice) {
            EXPECT_EQ(q.integer, c.after[0]);
        } else {
            for (std::size_t i = 0; i < c.after.size(); ++i)
                EXPECT_DOUBLE_EQ(q.value[i], c.after[i]) << i;
        }
    }
}

TEST_F(OfxChanges, AboutWaitsForTheApplicationsDialog)
{
    // The fake application keeps its dialog open for 300 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host_->userEdit("about"), StatOK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(requests(), "");
}

// A host that reports the plug-in's own writes as the user's edits: the
// writes must not start further exchanges, let alone endless ones.
class OfxChangesEchoingHost : public OfxChanges {
    HostOptions options() override
    {
        HostOptions o;
        o.pluginWritesAsUserEdits = true;
        return o;
    }
};

TEST_F(OfxChangesEchoingHost, OwnWritesCauseNoFurtherRequest)
{
    p(kPreset).integer = 2;
    EXPECT_EQ(host_->userEdit(kPreset), StatOK);
    EXPECT_EQ(p(kGain).value[0], 50);
    EXPECT_EQ(p(kInvert).integer, 1);
    EXPECT_EQ(requests(), "1\n");
    EXPECT_GE(host_->pluginWrites(), 3);
}

// The user edits a parameter on another thread while the plug-in writes an
// answer back: that edit is the user's, not an echo, and goes out.
class OfxChangesUserEditDuringWriteBack : public OfxChanges {
    HostOptions options() override
    {
        HostOptions o;
        o.pluginWritesAsUserEdits = true;
        o.afterPluginWrite = [this](const std::string&) {
            if (edited_.exchange(true))
                return;
            std::thread user([this] {
                p(kAngle).value[0] = 10;
                EXPECT_EQ(host_->userEditUnbatched(kAngle), StatOK);
            });
            user.join();
        };
        return o;
    }

protected:
    std::atomic<bool> edited_{false};
};

TEST_F(OfxChangesUserEditDuringWriteBack, TheEditGoesOut)
{
    p(kPreset).integer = 2;
    EXPECT_EQ(host_->userEdit(kPreset), StatOK);
    EXPECT_TRUE(edited_.load());
    EXPECT_EQ(requests(), "1\n5\n") << "the user's edit of the angle was taken for an echo";
}

} // namespace
