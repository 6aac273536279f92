// The user's edits travel to the filter application (the fake classic one)
// and its answers come back into the host's parameters.

#include "tests/plugins/ofx/ofx_test_support.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

using namespace Norvo::OfxTest;
using namespace Norvo::OFX::Api;

namespace {

// A host with an instance whose application writes the id of every change
// request it gets into a file.
class OfxChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("FAKE_CLASSIC_LOG", log_.c_str(), 1);
        host_ = std::make_unique<TestHost>(options());
        startEffect(*host_);
    }
    void TearDown() override
    {
        host_.reset();
        ::unsetenv("FAKE_CLASSIC_LOG");
    }
    virtual HostOptions options() { return {}; }

    // The ids of the change requests so far, one a line.
    std::string requests() const
    {
        std::string text = Norvo::Test::readFile(log_);
        return text;
    }
    Param& p(const char* name) { return *host_->param(name); }

    Norvo::Test::TempDir dir_;
    std::string log_ = dir_.file("changes.log");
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

} // namespace
