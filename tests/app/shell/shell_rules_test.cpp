// The shell's rules that need no second process: the dialog hand-over, the
// render-thread count, the language and settings-group rules, the size class,
// the host kind, the start-up line and the early options' reordering.

#include "app/params/size_class.h"
#include "app/shell/dialog_handover.h"
#include "app/shell/dispatcher.h"
#include "app/shell/language.h"
#include "app/shell/render_threads.h"
#include "app/shell/startup.h"
#include "app/shell/system_description.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Norvo {
namespace {

using namespace std::chrono_literals;

// ---- dialog hand-over ----------------------------------------------------------

struct Answers {
    // Tokens in the order the hand-over answered them.
    std::vector<uint64_t> tokens;
    // The callback keeps `this`, so the Answers object must outlive every runPending that uses it.
    std::function<void(uint64_t)> fn() { return [this](uint64_t t) { tokens.push_back(t); }; }
};

// With nothing requested, runPending shows nothing and returns false; one request shows one
// dialog, answers its token once and clears the request.
TEST(DialogHandOver, RunsOneDialogPerRequestAndAnswersItsToken)
{
    DialogHandOver d;
    Answers answers;
    int shown = 0;
    EXPECT_FALSE(d.runPending([&] { ++shown; }, answers.fn()));
    EXPECT_EQ(shown, 0);

    d.request(41);
    EXPECT_TRUE(d.requested());
    EXPECT_TRUE(d.runPending([&] { ++shown; }, answers.fn()));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(answers.tokens, std::vector<uint64_t>{41});
    EXPECT_FALSE(d.requested());
    EXPECT_FALSE(d.runPending([&] { ++shown; }, answers.fn()));
    EXPECT_EQ(shown, 1);
}

// A request made while a dialog is open gets no dialog of its own; it is answered together with
// the open one when that closes, giving tokens 1 then 2.
TEST(DialogHandOver, RequestDuringOpenDialogReturnsAtOnceAndJoinsIt)
{
    DialogHandOver d;
    Answers answers;
    d.request(1);
    d.runPending(
        [&] {
            EXPECT_TRUE(d.open());
            // The receiver thread must not wait for the open dialog; a join
            // that never returns would hang here.
            std::thread receiver([&] { d.request(2); });
            // Joining here proves request(2) returned while the dialog was still open.
            receiver.join();
            // The main loop polls again while this dialog is open (from a
            // nested event loop): no second dialog starts.
            EXPECT_FALSE(d.runPending([] { ADD_FAILURE() << "second dialog"; }, [](uint64_t) {}));
        },
        answers.fn());
    EXPECT_EQ(answers.tokens, (std::vector<uint64_t>{1, 2}));
    EXPECT_FALSE(d.open());
}

// The answer callback still runs when the dialog throws, the exception reaches the caller, and the
// open flag is cleared.
TEST(DialogHandOver, FailingDialogStillAnswersItsRequests)
{
    DialogHandOver d;
    Answers answers;
    d.request(5);
    EXPECT_THROW(d.runPending([] { throw std::runtime_error("no screen"); }, answers.fn()),
                 std::runtime_error);
    EXPECT_EQ(answers.tokens, std::vector<uint64_t>{5});
    EXPECT_FALSE(d.open());
}

// ---- render threads -------------------------------------------------------------

TEST(RenderThreads, ShutDownWaitsForRunningJobsWithinItsLimit)
{
    std::promise<void> release;
    // Each job holds a copy of one shared future, so a single set_value releases all three.
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i)
        RenderThreads::start([go, &finished](DataStorage::ProgressData&) {
            go.wait();
            ++finished;
        });
    // Counts jobs started and not yet finished.
    EXPECT_EQ(RenderThreads::running(), 3);

    int idleCalls = 0;
    // The jobs are blocked, so a 60 ms limit runs out; the idle callback is called while waiting.
    EXPECT_FALSE(RenderThreads::waitAll(60ms, [&] { ++idleCalls; }));
    EXPECT_GT(idleCalls, 0);

    release.set_value();
    EXPECT_TRUE(RenderThreads::waitAll(10s));
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(RenderThreads::running(), 0);
}

TEST(RenderThreads, ThrowingJobIsCountedOut)
{
    // The exception stays inside the job thread, and the job still leaves the running count, so
    // waitAll succeeds.
    RenderThreads::start([](DataStorage::ProgressData&) { throw std::runtime_error("job failed"); });
    EXPECT_TRUE(RenderThreads::waitAll(10s));
}

TEST(RenderThreads, CancelReachesTheRecordOfEveryRunningJob)
{
    // Each job draws until its record is cancelled.
    std::atomic<int> cancelled{0};
    for (int i = 0; i < 3; ++i)
        RenderThreads::start([&cancelled](DataStorage::ProgressData& progress) {
            while (!progress.isCancelled())
                std::this_thread::sleep_for(1ms);
            ++cancelled;
        });
    // These jobs never end on their own, so a short wait must fail before cancelAll.
    EXPECT_FALSE(RenderThreads::waitAll(50ms));
    // Sets the cancelled flag on the progress record of each job running now.
    RenderThreads::cancelAll();
    EXPECT_TRUE(RenderThreads::waitAll(10s));
    EXPECT_EQ(cancelled.load(), 3);

    // A job started afterwards has a record of its own, not cancelled.
    std::atomic<bool> wasCancelled{true};
    // A fresh job must not inherit the earlier cancel.
    RenderThreads::start([&](DataStorage::ProgressData& progress) { wasCancelled = progress.isCancelled(); });
    EXPECT_TRUE(RenderThreads::waitAll(10s));
    EXPECT_FALSE(wasCancelled.load());
}

// ---- language ----------------------------------------------------------------------

TEST(Language, RequestedCodeResolvesAgainstTheListAndTheForcedLanguage)
{
    // List positions give the numeric codes: 0 en, 1 de, 3 es, 7 jp.
    const QString all = QStringLiteral("en de fr es ru it pt jp");
    // A number picks from the list ("3" gives es) and falls back to en out of range ("9"); letters
    // match case-insensitively ("DE"), "sp" gives es, a forced language wins even over a number, a
    // code absent from a shorter list ("fr" in "en de es") gives en, and empty gives en.
    struct Case {
        const char* requested;
        const char* forced;
        const char* list;
        const char* expected;
    } cases[] = {
        {"3", "", nullptr, "es"},   {"sp", "", nullptr, "es"}, {"xx", "", nullptr, "en"},
        {"DE", "", nullptr, "de"},  {"1", "", nullptr, "de"},  {"7", "", nullptr, "jp"},
        {"0", "", nullptr, "en"},   {"9", "", nullptr, "en"},  {"de", "fr", nullptr, "fr"},
        {"3", "ru", nullptr, "ru"}, {"fr", "", "en de es", "en"}, {"es", "", "en de es", "es"},
        {"", "", nullptr, "en"},
    };
    for (const Case& c : cases) {
        const QString list = c.list ? QString::fromLatin1(c.list) : all;
        EXPECT_EQ(resolveLanguage(QString::fromLatin1(c.requested), QString::fromLatin1(c.forced), list),
                  QString::fromLatin1(c.expected))
            << c.requested << " forced " << c.forced;
    }
}

TEST(Language, LocaleNameGivesTwoLetterCodeOnlyForTheUnderscoreForm)
{
    // Only two lowercase letters, an underscore and two uppercase letters count, optionally
    // followed by ".UTF-8" or "@euro"; "de-DE", "DE_de", "fr_F", "C" and empty all give en.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"de_DE", "de"},       {"de_DE.UTF-8", "de"}, {"pt_BR@euro", "pt"}, {"de-DE", "en"},
        {"de", "en"},          {"C", "en"},           {"POSIX", "en"},      {"", "en"},
        {"DE_de", "en"},       {"fr_F", "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageOfLocaleName(QString::fromLatin1(c.name)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(Language, PreferredLocaleFollowsThePosixOrder)
{
    // LANGUAGE wins with its first colon-separated entry, then LC_ALL, LC_MESSAGES and LANG; an
    // empty LANGUAGE is skipped, and with none set the result is empty.
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"fr_FR:de_DE", "es_ES.UTF-8", "it_IT", "ru_RU", "fr_FR"},
        {nullptr, "es_ES.UTF-8", "it_IT", "ru_RU", "es_ES.UTF-8"},
        {"", nullptr, "it_IT", "ru_RU", "it_IT"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    // A null value unsets the variable so nothing carries over from the previous case; the test
    // leaves the last case's environment in place.
    auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(preferredLocaleName(), QString::fromLatin1(c.expected));
    }
}

TEST(SettingsGroup, JoinsBaseAndName)
{
    // Joined with a slash; an empty part is left out, and two empty parts give empty.
    struct Case {
        const char* base;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "Style", "Style"}, {"App", "Style", "App/Style"}, {"App", "", "App"}, {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinSettingsGroup(QString::fromLatin1(c.base), QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.expected));
}

// ---- dispatcher rules -------------------------------------------------------------

TEST(SizeClass, FollowsTheLongerSide)
{
    // The longer side decides: 2048 or more gives 0, 1280 to 2047 gives 1, anything less gives 2;
    // e.g. 720x1279 gives 2, and zero or negative sizes give 2.
    struct Case {
        int w, h, expected;
    } cases[] = {
        {0, 0, 2}, {1920, 1080, 1}, {1280, 720, 1}, {1279, 720, 2}, {720, 1279, 2},
        {3840, 2160, 0}, {2047, 100, 1}, {2048, 100, 0}, {100, 2048, 0}, {-5, -5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Params::sizeClass(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(Dispatcher, HostKindFromAnnouncedCode)
{
    // Codes 1 and 2 map directly; each four-character code maps to the same kind in either byte
    // order; everything else gives 0.
    struct Case {
        uint32_t code;
        int expected;
    } cases[] = {
        {1, 1}, {2, 2}, {3, 0}, {4, 0}, {0, 0},
        {0x46585443u, 1}, {0x43545846u, 1}, // FXTC, both byte orders
        {0x50724D72u, 2}, {0x724D7250u, 2}, // PrMr, both byte orders
        {0x4F704658u, 0},                   // OpFX
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostKindFromCode(static_cast<int32_t>(c.code)), c.expected) << std::hex << c.code;
}

// ---- start-up ------------------------------------------------------------------------

TEST(StartUp, SystemDescriptionLine)
{
    // The release keeps three numeric parts, drops what follows the dash and fills missing parts
    // with 0 ("5.10" becomes 5.10.0, empty becomes 0.0.0).
    struct Case {
        const char* release;
        const char* expected;
    } cases[] = {
        {"6.1.0-18-amd64", "Linux 6.1.0 (x86_64)  Processors:8 RAM:16384Mb"},
        {"5.10", "Linux 5.10.0 (x86_64)  Processors:8 RAM:16384Mb"},
        {"", "Linux 0.0.0 (x86_64)  Processors:8 RAM:16384Mb"},
    };
    for (const Case& c : cases) {
        // 16ull << 30 bytes is 17179869184, shown as 16384 Mb.
        Platform::MachineFacts f{"Linux", c.release, "x86_64", 8, 16ull << 30};
        EXPECT_EQ(systemDescription(f), c.expected);
    }
}

TEST(StartUp, ConsoleOptionIsMovedToTheEndAndStartGoesOn)
{
    char prog[] = "prog", a[] = "base", console[] = "--console", b[] = "rpc.log", c[] = "app.log";
    char* argv[] = {prog, a, console, b, c, nullptr};
    int argc = 5;
    // False means start-up goes on; argc drops to 4 so later code sees only the three arguments,
    // while the option stays readable at argv[4].
    EXPECT_FALSE(handleEarlyOptions(argc, argv));
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[1], "base");
    EXPECT_STREQ(argv[2], "rpc.log");
    EXPECT_STREQ(argv[3], "app.log");
    EXPECT_STREQ(argv[4], "--console");
}

} // namespace
} // namespace Norvo
