// Pump files and their semaphores, within one process.

#include "bridge/config.h"
#include "bridge/log.h"
#include "bridge/message.h"
#include "bridge/pump.h"

#include "tests/support/mapped_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/threads_named.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using namespace Norvo::VRPC;
using Norvo::Test::TempDir;
using Norvo::Test::threadsNamed;
using namespace std::chrono_literals;

namespace {

// Trace lines are part of what these tests check.
const bool kTraceOn = [] { return ::setenv("NORVO_RPC_LOG", "1", 1) == 0; }();

int countOf(const std::string& text, const std::string& needle)
{
    // The search resumes one past each hit, so overlapping occurrences are counted too.
    int n = 0;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
        ++n;
    return n;
}

class PumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kTraceOn);
        log_ = dir_.file("thunk.log");
        setLogPaths(log_, "");
        // The short retry interval and deadline let the eraser tests finish in well under a
        // second. TearDown restores the shared defaults afterwards.
        bridgeTimeouts().eraserRetry = 50ms;
        bridgeTimeouts().eraserDeadline = 300ms;
    }
    void TearDown() override { bridgeTimeouts() = BridgeTimeouts{}; }
    std::string log() const { return Norvo::Test::readFile(log_); }

    TempDir dir_;
    std::string log_;
};

} // namespace

TEST_F(PumpTest, FreshFileHoldsOnlyWhatTheCreatorWrites)
{
    const std::string path = dir_.file("p_m2s");
    // The creator makes the file, sized and readable and writable by its owner only. It starts
    // with empty at 1, full at 0, the capacity at offset 8 and zeros from offset 12 to the end.
    Pump pump(path, kPumpCapacity, true);
    ASSERT_EQ(std::filesystem::file_size(path), kPumpFileSize);
    EXPECT_EQ((std::filesystem::status(path).permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const char* bytes = reinterpret_cast<const char*>(pump.header());
    EXPECT_EQ(pump.empty().value(), 1u);
    EXPECT_EQ(pump.full().value(), 0u);
    EXPECT_EQ(readInt32(bytes + 8), kPumpCapacity);
    EXPECT_TRUE(std::all_of(bytes + 12, bytes + kPumpFileSize, [](char c) { return c == 0; }));
    EXPECT_NE(log().find("[S]: Pump : " + path + "\n"), std::string::npos);
}

TEST_F(PumpTest, OpenerSharesTheCreatorsSlot)
{
    const std::string path = dir_.file("p_s2m");
    Pump creator(path, kPumpCapacity, true);
    Pump opener(path, kPumpCapacity, false);
    // A write through the creator's mapping shows in the opener's, and a post on one is taken
    // through the other, so both see the same bytes.
    creator.header()->data()[100] = 42;
    creator.header()->length = 7;
    EXPECT_EQ(opener.header()->data()[100], 42);
    EXPECT_EQ(opener.header()->length, 7);
    creator.full().post();
    EXPECT_TRUE(opener.full().tryWait());
}

TEST_F(PumpTest, OpenerRefusesBadFiles)
{
    const std::string good = dir_.file("good");
    Pump creator(good, kPumpCapacity, true);

    const std::string missing = dir_.file("missing");
    EXPECT_THROW(Pump(missing, kPumpCapacity, false), std::runtime_error);
    EXPECT_NE(log().find("Pump ctor: \"" + missing + "\" not exists\n"), std::string::npos);

    const std::string small = dir_.file("small");
    Norvo::Test::writeFile(small, "tiny");
    ::chmod(small.c_str(), 0600);
    try {
        Pump p(small, kPumpCapacity, false);
        FAIL() << "opened a file of the wrong size";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Pump: size mismatch");
    }

    const std::string link = dir_.file("link");
    // Even a link to a valid pump file is refused.
    std::filesystem::create_symlink(good, link);
    try {
        Pump p(link, kPumpCapacity, false);
        FAIL() << "followed a symbolic link";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }

    // Only root can change a file's owner, so this case runs only under root.
    if (::geteuid() == 0) {
        // A file of another user, of the right size.
        const std::string foreign = dir_.file("foreign");
        std::filesystem::copy_file(good, foreign);
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        try {
            Pump p(foreign, kPumpCapacity, false);
            FAIL() << "opened a file of another user";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("another user"), std::string::npos) << e.what();
        }
    }
}

TEST_F(PumpTest, CreatorReplacesAStaleFileAndOnlyTheCreatorRemoves)
{
    const std::string path = dir_.file("stale");
    Norvo::Test::writeFile(path, "left over from an earlier run");
    {
        // The stale file's content is replaced by a full-size pump. The opener's destruction
        // leaves the file in place, and only the creator's removes it and logs the removal.
        Pump creator(path, kPumpCapacity, true);
        EXPECT_EQ(std::filesystem::file_size(path), kPumpFileSize);
        { Pump opener(path, kPumpCapacity, false); }
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(log().find("Successfully removed " + path + "\n"), std::string::npos);
}

TEST_F(PumpTest, EraserGivesUpOnceAfterItsDeadline)
{
    const std::string path = dir_.file("gone");
    { Pump creator(path, kPumpCapacity, true);
      // Deleting the file before the creator ends makes the creator's own removal fail, which
      // hands the path to an eraser thread. With nothing ever to remove, the eraser gives up at
      // the 300 ms deadline, logging once.
      std::filesystem::remove(path); }
    ASSERT_TRUE(waitPumpErasers(30s));
    const std::string text = log();
    EXPECT_EQ(countOf(text, "Can't remove " + path + ", use eraser thread\n"), 1);
    EXPECT_EQ(countOf(text, "Eraser thread ERROR: can't remove " + path + " after delayed retries\n"), 1);
    EXPECT_EQ(countOf(text, "Eraser thread: successfully removed"), 0);
}

TEST_F(PumpTest, EraserRemovesOnALaterAttempt)
{
    const std::string path = dir_.file("late");
    { Pump creator(path, kPumpCapacity, true);
      std::filesystem::remove(path); }
    // The file reappears after the creator's failed removal, so a later retry of the eraser finds
    // and removes it.
    Norvo::Test::writeFile(path, "back again");
    ASSERT_TRUE(waitPumpErasers(30s));
    const std::string text = log();
    EXPECT_EQ(countOf(text, "Eraser thread: successfully removed " + path + "\n"), 1);
    EXPECT_EQ(countOf(text, "Eraser thread ERROR"), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(PumpEraser, EndsWhenTheCodeItRunsIsUnloaded)
{
    // A host unloads a plug-in while a removal is still retried: the retry
    // must end with the code, not return into it later.
    TempDir dir;
    // A leftover eraser thread would throw off the thread counts below.
    ASSERT_TRUE(waitPumpErasers(30s)) << "an eraser of an earlier test still runs";
    void* module = ::dlopen(UNLOAD_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto leave = reinterpret_cast<void (*)(const char*, const char*)>(::dlsym(module, "leaveEraserRetrying"));
    ASSERT_NE(leave, nullptr);
    // After this call, exactly one eraser thread runs code from the loaded module.
    leave(dir.file("p_m2s").c_str(), dir.file("thunk.log").c_str());
    EXPECT_EQ(threadsNamed(kPumpEraserThreadName), 1u) << "the eraser retries";
    ASSERT_EQ(::dlclose(module), 0);
    // If dlclose leaves the module mapped, the final check would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(Norvo::Test::mappedInThisProcess(UNLOAD_MODULE_PATH)) << "the module stays loaded: nothing is shown";
    EXPECT_EQ(threadsNamed(kPumpEraserThreadName), 0u) << "an eraser outlived the code it runs";
}

// ---- semaphores ----------------------------------------------------------

TEST(PumpSemaphore, CountsPostsAndWaits)
{
    uint32_t counter = 0;
    // The semaphore works on the counter it is given, and value() reads it.
    PumpSemaphore sem(&counter);
    EXPECT_FALSE(sem.tryWait());
    sem.post();
    sem.post();
    EXPECT_EQ(sem.value(), 2u);
    const auto soon = PumpSemaphore::Clock::now() + 50ms;
    // Two posts allow two timed takes before the deadline, and the third take times out. A cancel
    // check that returns true ends the wait as Cancelled long before ten seconds.
    EXPECT_EQ(sem.timedWait(soon), PumpSemaphore::WaitResult::Acquired);
    EXPECT_EQ(sem.timedWait(soon), PumpSemaphore::WaitResult::Acquired);
    EXPECT_EQ(sem.timedWait(PumpSemaphore::Clock::now() + 30ms), PumpSemaphore::WaitResult::TimedOut);
    EXPECT_EQ(sem.timedWait(PumpSemaphore::Clock::now() + 10s, [] { return true; }),
              PumpSemaphore::WaitResult::Cancelled);
}

TEST(PumpSemaphore, PostFromAnotherThreadWakesTheWaiter)
{
    uint32_t counter = 0;
    PumpSemaphore sem(&counter);
    std::thread poster([&] {
        // The sleep lets the waiter block before the post arrives.
        std::this_thread::sleep_for(50ms);
        sem.post();
    });
    EXPECT_EQ(sem.timedWait(PumpSemaphore::Clock::now() + 60s), PumpSemaphore::WaitResult::Acquired);
    poster.join();
    EXPECT_EQ(sem.value(), 0u);
}

TEST(PumpSemaphore, ManyThreadsTakeExactlyWhatWasPosted)
{
    uint32_t counter = 0;
    PumpSemaphore sem(&counter);
    // Four takers each try 2000 times while the main thread posts 8000 times. Every post is taken
    // exactly once, and the counter returns to zero.
    constexpr int kThreads = 4, kEach = 2000;
    std::atomic<int> taken{0};
    std::vector<std::thread> takers;
    for (int i = 0; i < kThreads; ++i)
        takers.emplace_back([&] {
            for (int k = 0; k < kEach; ++k)
                if (sem.timedWait(PumpSemaphore::Clock::now() + 30s) == PumpSemaphore::WaitResult::Acquired)
                    ++taken;
        });
    for (int k = 0; k < kThreads * kEach; ++k)
        sem.post();
    for (auto& t : takers)
        t.join();
    EXPECT_EQ(taken.load(), kThreads * kEach);
    EXPECT_EQ(sem.value(), 0u);
}
