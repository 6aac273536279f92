// The bridge between two real processes: the test is the master, a peer
// program is the slave.

#include "broker_fixture.h"

#include "platform/memory_pages.h"

#include "tests/support/debugger_hold.h"
#include "tests/support/descriptors_used_up.h"
#include "tests/support/frozen.h"
#include "tests/support/many_groups.h"
#include "tests/support/proc_stat.h"
#include "tests/support/slow_disk.h"
#include "tests/support/slow_share.h"
#include "tests/support/stage_marks.h"
#include "tests/support/starved.h"
#include "tests/support/throttle.h"
#include "tests/support/within_limit.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <signal.h>
#include <thread>

using namespace Norvo;
using namespace Norvo::VRPC;
using Norvo::Test::BrokerFixture;
using Norvo::Test::BusyProcessor;
using Norvo::Test::countOf;
using Norvo::Test::patterned;
using Norvo::Test::StageMarks;
using Norvo::Test::withinLimit;
using namespace std::chrono_literals;

namespace {

// Both processes leave their stage marks here (set before any test runs).
const StageMarks stageMarks;

// The mark a peer leaves once it has caught up with what the master readied.
const char* const kFollowed = "transfers readied after the peer";

// Waits up to `limit` for the peer's first stage mark `mark`: its time, or
// -1 when it did not come.
long long waitForMark(const char* mark, int peer, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    long long at = StageMarks::first(stageMarks.read(), mark, peer);
    while (at < 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(10ms);
        at = StageMarks::first(stageMarks.read(), mark, peer);
    }
    return at;
}

// Sends two frames of `bytes` through `send` and checks that the echo peer
// gives each back whole.
template <typename Send>
void framesComeBackWhole(std::size_t bytes, Send send)
{
    withinLimit([&] {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const auto payload = patterned(bytes, seed);
            const Message reply = send(payload);
            EXPECT_EQ(reply.type, S2M_ParamStr) << seed;
            EXPECT_TRUE(reply.data == payload) << seed;
        }
        return 0;
    }, 120s);
}

} // namespace

class EchoSizes : public BrokerFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(EchoSizes, ReplyCarriesTheSameBytes)
{
    connect("echo");
    const auto payload = patterned(GetParam(), 7);
    const Message reply = request(M2S_UpdateUI, payload);
    EXPECT_EQ(reply.type, S2M_ParamStr);
    EXPECT_EQ(reply.length, static_cast<int32_t>(payload.size()));
    ASSERT_EQ(reply.data.size(), payload.size());
    EXPECT_TRUE(reply.data == payload);
}

INSTANTIATE_TEST_SUITE_P(Bridge, EchoSizes,
                         ::testing::Values(std::size_t{0}, std::size_t{1}, std::size_t{3840} * 2160 * 4,
                                           static_cast<std::size_t>(kDataLimit)));

TEST_F(BrokerFixture, OverLimitIsRefusedBeforeAnythingIsTakenAndTheNextSendWorks)
{
    connect("echo");
    const std::vector<char> tooBig(static_cast<std::size_t>(kDataLimit) + 1);
    Message reply;
    try {
        send_message_sync(handle_, M2S_UpdateUI, 0, tooBig.data(), kDataLimit + 1, &reply, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "send_message_sync -- too big data");
    }
    try {
        send_message_async(handle_, M2S_UpdateUI, 0, tooBig.data(), kDataLimit + 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "send_message_async -- too big data");
    }
    const auto small = patterned(3, 1);
    EXPECT_EQ(request(M2S_UpdateUI, small).data, small);
}

TEST_F(BrokerFixture, NullDataWithLengthThrowsAndGivesTheSlotBack)
{
    connect("echo");
    Message reply;
    EXPECT_THROW(send_message_sync(handle_, M2S_UpdateUI, 0, nullptr, 5, &reply, 0), std::runtime_error);
    EXPECT_EQ(reply.type, Msg_None);
    const auto small = patterned(9, 2);
    EXPECT_EQ(request(M2S_UpdateUI, small).data, small);
    // Zero bytes may come without a buffer.
    send_message_sync(handle_, M2S_UpdateUI, 0, nullptr, 0, &reply, 0);
    EXPECT_EQ(reply.type, S2M_ParamStr);
    EXPECT_TRUE(reply.data.empty());
}

TEST_F(BrokerFixture, RepliesInReverseOrderReachTheirOwnRequests)
{
    constexpr int kThreads = 8;
    connect("reverse", {std::to_string(kThreads)});
    std::vector<std::vector<char>> payloads;
    for (int i = 0; i < kThreads; ++i)
        payloads.push_back(patterned(1000 + static_cast<std::size_t>(i) * 333, static_cast<unsigned>(i)));
    std::vector<Message> replies(kThreads);
    withinLimit([&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] { replies[i] = request(M2S_UpdateUI, payloads[i]); });
        for (auto& t : threads)
            t.join();
        return 0;
    });
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(replies[i].type, S2M_ParamStr) << i;
        EXPECT_TRUE(replies[i].data == payloads[i]) << i;
    }
}

TEST_F(BrokerFixture, FramesArriveWholeWhileBothEndsGetReadyForThem)
{
    // A frame readies the reply's pages and buffer on both ends while
    // messages travel (the peer answers at once, so its end holds the slot
    // for a step now and then): what arrives is what was sent, for frames
    // of the prepared size, smaller and larger ones, and small messages.
    connect("echo");
    const std::size_t frame = std::size_t(6) << 20;
    VRPC::prepareTransfers(handle_, static_cast<int64_t>(frame));
    const std::size_t sizes[] = {frame, 16, frame / 2 + 1, frame + (std::size_t(1) << 20), frame / 3, frame};
    unsigned seed = 1;
    withinLimit([&] {
        for (const std::size_t size : sizes) {
            const auto payload = patterned(size, seed++);
            const Message reply = request(M2S_Render, payload);
            EXPECT_EQ(reply.type, S2M_ParamStr) << size;
            EXPECT_TRUE(reply.data == payload) << size;
            const auto small = patterned(100, seed++);
            EXPECT_TRUE(request(M2S_UpdateUI, small).data == small) << size;
        }
        return 0;
    }, 120s);
}

// The slave learns a frame's size only from the frame itself; what the
// master readied for its frames while the slave started, the slave readies
// on its side too, following it. Frames arrive whole whether the slave
// caught up before the first one, was still following when it came, or had
// nothing to follow.
struct FollowCase {
    const char* name;
    bool masterReadies;
    bool waitForPeer; // the first frame goes only once the peer caught up (or could have)
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class FollowingTheMaster : public BrokerFixture, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowingTheMaster, FirstFramesArriveWhole)
{
    const FollowCase c = GetParam();
    stageMarks.clear();
    const std::size_t frame = std::size_t(1920) * 1080 * 4;
    connect("echo", {}, c.masterReadies ? renderTransferBytes(static_cast<int64_t>(frame)) : 0);
    const int peer = static_cast<int>(peer_.pid());
    if (c.waitForPeer) {
        // Without anything readied the peer has nothing to catch up with:
        // it is given the time it would need to show it wrongly did.
        EXPECT_EQ(waitForMark(kFollowed, peer, c.masterReadies ? 30s : 2s) >= 0, c.masterReadies);
    }
    framesComeBackWhole(frame, [&](const std::vector<char>& p) { return request(M2S_Render, p); });
    const auto marks = stageMarks.read();
    const long long read = StageMarks::first(marks, "request read", peer);
    EXPECT_GE(read, 0);
    if (c.waitForPeer) {
        EXPECT_LT(StageMarks::first(marks, kFollowed, peer), read);
    }
    if (!c.masterReadies) { // the pages the small messages use are no frame's
        EXPECT_LT(StageMarks::first(marks, kFollowed, peer), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, FollowingTheMaster,
                         ::testing::Values(FollowCase{"PeerCaughtUp", true, true},
                                           FollowCase{"FrameWhilePeerFollows", true, false},
                                           FollowCase{"NothingReadied", false, true}),
                         [](const ::testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

// Waits (up to a generous limit) until the data pages of `pump` that
// messages of `bytes` bytes use are in memory; how many bytes of them are.
std::size_t readiedBytes(const Pump& pump, int64_t bytes)
{
    const char* file = reinterpret_cast<const char*>(pump.header());
    const std::size_t page = Platform::pageSize();
    const std::size_t data = kPumpHeaderSize + static_cast<std::size_t>(bytes) - page;
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (Platform::presentLength(file + page, data) < data && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(10ms);
    return Platform::presentLength(file + page, data);
}

// A master that knows its frames' size readies their pages while the child
// starts, with its handshake waiting in the slot all that time (the peer
// reads only the message, the rest of the slot is free to ready); the
// child then finds them ready, and the frames arrive whole.
TEST_F(BrokerFixture, MasterReadiesItsFramesWhileItsHandshakeWaitsUnread)
{
    const std::size_t frame = std::size_t(1920) * 1080 * 4;
    const int64_t bytes = renderTransferBytes(static_cast<int64_t>(frame));
    connect("echo", {}, bytes, [&] {
        EXPECT_EQ(readiedBytes(handle_->p->outgoingPump(), bytes), kPumpHeaderSize + bytes - Platform::pageSize());
        EXPECT_EQ(handle_->p->outgoingPump().full().value(), 1u); // still unread
    });
    withinLimit([&] {
        const auto payload = patterned(frame, 5);
        const Message reply = request(M2S_Render, payload);
        EXPECT_EQ(reply.type, S2M_ParamStr);
        EXPECT_TRUE(reply.data == payload);
        return 0;
    }, 120s);
}

// When the master readied both directions of its frames before the child
// answered it, the child makes its receive buffer's room as it answers. A
// first frame written the moment the handshake is taken (before the child
// could have readied that room) is received into it all the same, readied
// then, and arrives whole; so does the next.
TEST_F(BrokerFixture, FirstFrameRightAfterTheHandshakeIsReceivedIntoTheRoomMadeAhead)
{
    stageMarks.clear();
    const std::size_t frame = std::size_t(1920) * 1080 * 4;
    const int64_t bytes = renderTransferBytes(static_cast<int64_t>(frame));
    const std::size_t whole = kPumpHeaderSize + bytes - Platform::pageSize();
    const std::vector<char> payloads[] = {patterned(frame, 1), patterned(frame, 2)};
    std::future<Message> first;
    connect("echo", {}, bytes, [&] {
        EXPECT_EQ(readiedBytes(handle_->p->outgoingPump(), bytes), whole);
        EXPECT_EQ(readiedBytes(handle_->p->incomingPump(), bytes), whole);
        // Waits behind the handshake for the slot.
        first = std::async(std::launch::async, [&] { return request(M2S_Render, payloads[0]); });
    });
    withinLimit([&] {
        for (const auto& payload : payloads) {
            const Message reply = &payload == payloads ? first.get() : request(M2S_Render, payload);
            EXPECT_EQ(reply.type, S2M_ParamStr);
            EXPECT_TRUE(reply.data == payload);
        }
        return 0;
    }, 120s);
    const auto marks = stageMarks.read();
    const int peer = static_cast<int>(peer_.pid());
    const long long read = StageMarks::first(marks, "request read", peer);
    const long long taken = StageMarks::first(marks, "buffer readied ahead taken", peer);
    EXPECT_GE(taken, 0);
    EXPECT_LT(taken, read);
}

// A filter application opens its bridge before it can answer, holding its
// messages while it starts, and readies meanwhile what the master readied:
// it has caught up with the master before it answers the handshake, and
// the frames arrive whole.
TEST_F(BrokerFixture, PeerHoldingItsMessagesWhileItStartsFollowsTheMasterMeanwhile)
{
    stageMarks.clear();
    const std::size_t frame = std::size_t(1920) * 1080 * 4;
    const int64_t bytes = renderTransferBytes(static_cast<int64_t>(frame));
    const std::size_t whole = kPumpHeaderSize + bytes - Platform::pageSize();
    const std::string started = dir_.file("started");
    connect(
        "echo", {"--hold-until", started}, bytes,
        [&] {
            EXPECT_EQ(readiedBytes(handle_->p->outgoingPump(), bytes), whole);
            EXPECT_EQ(readiedBytes(handle_->p->incomingPump(), bytes), whole);
        },
        [&] {
            EXPECT_GE(waitForMark(kFollowed, static_cast<int>(peer_.pid()), 30s), 0);
            EXPECT_EQ(handle_->p->outgoingPump().full().value(), 1u); // the handshake still unread
            std::ofstream(started).put('\n');
        });
    framesComeBackWhole(frame, [&](const std::vector<char>& p) { return request(M2S_Render, p); });
}

// The master going away while the slave follows what it readied: the slave
// stops following and ends as it always does.
TEST_F(BrokerFixture, PeerFollowingTheMasterEndsWhenTheMasterLeaves)
{
    connect("echo", {}, renderTransferBytes(int64_t(3840) * 2160 * 4));
    destroyBroker(handle_);
    handle_ = nullptr;
    EXPECT_EQ(peer_.wait(20s), 0);
}

TEST_F(BrokerFixture, PeerDyingWhileARequestWaitsEndsTheRequest)
{
    connect("die");
    const Message reply = withinLimit([&] { return request(M2S_UpdateUI, patterned(64, 3)); });
    EXPECT_EQ(reply.type, Msg_None);
    EXPECT_EQ(peer_.wait(5s), 3);
}

// The peer's death ends a wait at the next slice, whether the request has a
// time-out (the handshake's) or none.
TEST_F(BrokerFixture, PeerDyingEndsTimedAndUnlimitedWaits)
{
    for (const int seconds : {0, 60}) {
        // A timed wait must notice it within its own short slices.
        bridgeTimeouts().replySlice = seconds == 0 ? 100ms : 600s;
        connect("die");
        const Message reply = withinLimit([&] { return request(M2S_UpdateUI, patterned(64, 3), seconds); }, 20s);
        EXPECT_EQ(reply.type, Msg_None) << seconds;
        EXPECT_EQ(peer_.wait(5s), 3) << seconds;
        EXPECT_NE(logText().find("peer process " + std::to_string(peer_.pid()) + " is gone"), std::string::npos)
            << seconds;
        EXPECT_TRUE(alerts().empty()) << "no time-out: " << alerts().front();
        destroyBroker(handle_);
        handle_ = nullptr;
    }
}

// A peer that dies, stays stopped or stays frozen with its control group (a
// container's pause) ends every wait of every send at once: the one waiting
// for its reply, the one waiting for the slot the first still holds, and
// the one waiting behind it for this process's turn. None has a bound or an
// abort check. The first to see it stops the bridge, and each send reports
// why.
TEST_F(BrokerFixture, PeerThatDiesOrStaysStoppedEndsEveryWait)
{
    using Version = Norvo::Test::FrozenGroup::Version;
    struct Case {
        const char* name;
        // Sent to the stopped peer once the sends wait; or the peer is
        // frozen with a group of this version instead of stopped.
        std::optional<int> signal;
        std::optional<Version> frozen;
        SendEnd end;
        const char* logged;
    };
    const Case cases[] = {
        {"dies", SIGKILL, {}, SendEnd::PeerGone, "is gone"},
        {"stays stopped", SIGSTOP, {}, SendEnd::PeerStopped, "has stayed stopped"},
        // Last, as they need privileges.
        {"stays frozen, first version", {}, Version::First, SendEnd::PeerStopped, "has stayed stopped"},
        {"stays frozen, second version", {}, Version::Second, SendEnd::PeerStopped, "has stayed stopped"},
    };
    bridgeTimeouts().stoppedGrace = 500ms;
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frozen && !Norvo::Test::FrozenGroup::available(*c.frozen)) {
            skipped += std::string(c.name) + ": no such freezer here, or no privilege to freeze a control group; ";
            continue;
        }
        connect("echo");
        ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
        // Nothing is read from now on.
        std::optional<Norvo::Test::FrozenGroup> group;
        if (c.frozen) {
            group.emplace(peer_.pid(), *c.frozen);
            ASSERT_TRUE(group->holds());
            group->freeze(true);
        } else {
            ASSERT_TRUE(Norvo::Test::stopProcess(peer_.pid()));
        }
        std::vector<std::future<SendEnd>> sends;
        for (int i = 0; i < 3; ++i) {
            sends.push_back(std::async(std::launch::async, [&, i] {
                Message reply;
                const auto payload = patterned(64, static_cast<unsigned>(i));
                const SendEnd end = send_message_sync(handle_, M2S_UpdateUI, 0, payload.data(), 64, &reply, 0);
                EXPECT_EQ(reply.type, Msg_None);
                return end;
            }));
            std::this_thread::sleep_for(100ms); // in the reply, slot and turn waits in turn
        }
        if (c.signal)
            ::kill(peer_.pid(), *c.signal);
        for (auto& s : sends)
            EXPECT_EQ(withinLimit([&] { return s.get(); }, 20s), c.end);
        EXPECT_TRUE(bridgeShutdown());
        EXPECT_EQ(handle_->p->stopCause(), c.end);
        EXPECT_EQ(countOf(logText(), c.logged), 1) << logText();
        EXPECT_TRUE(alerts().empty()) << alerts().front();
        destroyBroker(handle_);
        handle_ = nullptr;
        peer_.terminate(2s); // a frozen one is let go of, and ends once thawed
        std::ofstream(log_, std::ios::trunc).close();
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// A stop is timed from the look that first finds the peer stopped. A peer
// stopped and continued between two looks, then stopped again later, still
// has the whole grace: only a stop that outlasts it ends a send.
TEST_F(BrokerFixture, EachStopOfThePeerHasItsOwnGrace)
{
    bridgeTimeouts().stoppedGrace = 1s;
    bridgeTimeouts().waitSlice = 300ms; // a send asks its abort check, then looks at the peer
    connect("echo");
    ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
    std::atomic<int> slices{0};
    const AbortCheck counting = [&] {
        ++slices;
        return false;
    };
    const auto send = [&] {
        Message reply;
        const SendEnd end = send_message_sync(handle_, M2S_UpdateUI, 0, "x", 1, &reply, 0, counting);
        EXPECT_EQ(reply.type, end == SendEnd::Replied ? S2M_ParamStr : Msg_None);
        return end;
    };
    for (int stop = 0; stop < 2; ++stop) {
        SCOPED_TRACE(stop == 0 ? "first stop" : "the stop after");
        if (stop == 1)
            std::this_thread::sleep_for(1500ms); // the first stop's look is past the grace
        slices = 0;
        ASSERT_TRUE(Norvo::Test::stopProcess(peer_.pid()));
        auto answered = std::async(std::launch::async, send);
        // Once the send has looked at the peer, it goes on before the next look.
        withinLimit([&] {
            while (slices.load() < 2 && answered.wait_for(1ms) != std::future_status::ready) {
            }
            return 0;
        });
        std::this_thread::sleep_for(50ms); // that look is done; the next is a slice away
        peer_.signal(SIGCONT);
        EXPECT_EQ(withinLimit([&] { return answered.get(); }), SendEnd::Replied);
    }
    EXPECT_FALSE(bridgeShutdown());

    // A stop past the grace still ends a send.
    ASSERT_TRUE(Norvo::Test::stopProcess(peer_.pid()));
    EXPECT_EQ(withinLimit([&] { return send(); }), SendEnd::PeerStopped);
    peer_.signal(SIGCONT);
}

// While several bounded sends wait for their replies, the peer works on all
// of them: each counts only its share of the time towards its bound.
TEST_F(BrokerFixture, BoundedWaitsCountTheirShareOfTheTime)
{
    connect("silent");
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<SendEnd>> sends;
    for (int i = 0; i < 2; ++i)
        sends.push_back(std::async(std::launch::async, [&] {
            Message reply;
            return send_message_sync(handle_, M2S_Render, 0, "frame", 5, &reply, 1);
        }));
    for (auto& s : sends)
        EXPECT_EQ(withinLimit([&] { return s.get(); }), SendEnd::TimedOut);
    // Two at once: a second of their bound takes two.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1800ms);
    EXPECT_TRUE(bridgeShutdown());
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u) << "one time-out stops the bridge for both";
    EXPECT_NE(shown[0].find("send_message_sync() timeout (1 seconds), msg 5"), std::string::npos);
}

// A bounded send judges a peer by whether it works: one that keeps working
// past the idle grace is waited for, even when a busy machine leaves it next
// to no processor time or it spends its time waiting in the kernel for a
// slow disk's data, and for a processor to work on what each read brought; one that sleeps, however often its idle loop wakes and
// waits for a processor on a busy machine, or that waits in the kernel for
// ever, or over and over for nothing, is given up on well before the bound,
// and the bridge stops. A peer that keeps waiting for a slow disk's data is
// working, and its bound ends it. A peer whose user is in so many groups
// that its threads' status files are long is judged as well.
TEST_F(BrokerFixture, BoundedSendGivesUpOnlyOnAPeerThatDoesNoWork)
{
    using Norvo::Test::Starvation;
    struct Case {
        const char* name;
        std::vector<std::string> mode;
        std::optional<Starvation> starved;
        SendEnd end;
        bool onSlowDisk = false; // its reads held to 16 KB/s (a quarter of a second a block), the file it reads given
        int bound = 600;         // seconds, on its clock
        // The file it reads is on a slow share, read so; the share stops
        // answering after a while.
        std::optional<Norvo::Test::SlowShare::Reads> onShare = {};
        bool shareHangs = false;
        std::chrono::milliseconds idleGrace = 1s;
    };
    using Reads = Norvo::Test::SlowShare::Reads;
    const Case cases[] = {
        {"working", {"busy", "3000"}, {}, SendEnd::Replied},
        {"working, starved at the lowest priority", {"busy", "3000"}, Starvation::LowestPriority, SendEnd::Replied},
        {"working, starved at nice 19", {"busy", "3000"}, Starvation::Nice19, SendEnd::Replied},
        {"working, starved at the lowest priority among wake-ups", {"busy", "3000"},
         Starvation::LowestPriorityAmongWakeUps, SendEnd::Replied},
        {"sleeping", {"silent"}, {}, SendEnd::PeerIdle},
        {"sleeping, its idle loop starved at the lowest priority", {"ticking", "5"}, Starvation::LowestPriority,
         SendEnd::PeerIdle},
        {"sleeping, its idle loop starved at nice 19", {"ticking", "5"}, Starvation::Nice19, SendEnd::PeerIdle},
        {"sleeping, its idle loop starved at the lowest priority among wake-ups", {"ticking", "5"},
         Starvation::LowestPriorityAmongWakeUps, SendEnd::PeerIdle},
        {"waiting in the kernel", {"stuck"}, {}, SendEnd::PeerIdle},
        {"waiting in the kernel for nothing, over and over", {"empty-waits"}, {}, SendEnd::PeerIdle},
        // Starved, a thread between two waits of 20 ms would mostly wait for
        // a processor, and be given up on for that alone: with longer waits
        // (and, at the lowest priority, a longer grace to be given up in)
        // they are most of its time, as they are of a hung one's.
        {"waiting in the kernel for nothing, over and over, starved at the lowest priority", {"empty-waits", "150"},
         Starvation::LowestPriority, SendEnd::PeerIdle, false, 600, {}, false, 3s},
        {"waiting in the kernel for nothing, over and over, starved at nice 19", {"empty-waits", "150"},
         Starvation::Nice19, SendEnd::PeerIdle},
        {"working on short-lived threads", {"short-threads", "3000"}, {}, SendEnd::Replied},
        // Last, as they need privileges.
        {"working, in 800 groups", {"busy", "3000", "--groups", "800"}, {}, SendEnd::Replied},
        {"sleeping, in 800 groups", {"ticking", "5", "--groups", "800"}, {}, SendEnd::PeerIdle},
        {"reading a slow disk", {"disk-reads", "3000"}, {}, SendEnd::Replied, true},
        {"reading a slow disk, starved at the lowest priority", {"disk-reads", "3000"}, Starvation::LowestPriority,
         SendEnd::Replied, true},
        {"reading a slow disk, starved at nice 19", {"disk-reads", "3000"}, Starvation::Nice19, SendEnd::Replied,
         true},
        // Several seconds on each block at its share of the processor.
        {"reading a slow disk and working on each block, starved at the lowest priority",
         {"disk-reads", "6000", "--work", "3"}, Starvation::LowestPriority, SendEnd::Replied, true},
        {"reading a slow disk for ever, its bound short", {"disk-reads", "600000"}, {}, SendEnd::TimedOut, true, 2},
        // Each call's answer in a quarter of the idle grace; pages brought
        // in 128 KiB at a time, at 1 MB/s.
        {"reading a slow share, 4 MiB a call", {"share-reads", "3000", "calls"}, {}, SendEnd::Replied, false, 600,
         Reads::Direct},
        {"reading a slow share, a mapped page at a time", {"share-reads", "3000", "pages"}, {}, SendEnd::Replied,
         false, 600, Reads::Cached},
        {"reading a share that stops answering, 4 MiB a call", {"share-reads", "600000", "calls"}, {},
         SendEnd::PeerIdle, false, 600, Reads::Direct, true},
        {"reading a share that stops answering, a mapped page at a time", {"share-reads", "600000", "pages"}, {},
         SendEnd::PeerIdle, false, 600, Reads::Cached, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridgeTimeouts().idleGrace = c.idleGrace;
        const bool works = c.end != SendEnd::PeerIdle;
        if (std::find(c.mode.begin(), c.mode.end(), "--groups") != c.mode.end() && !Norvo::Test::mayJoinManyGroups())
            GTEST_SKIP() << "no privilege to put a process in many groups";
        std::optional<Norvo::Test::SlowDisk> disk;
        std::vector<std::string> args = {c.mode.begin() + 1, c.mode.end()};
        if (c.onSlowDisk) {
            disk.emplace(16 * 1024);
            if (!disk->ready())
                GTEST_SKIP() << "no privilege to hold a disk to a rate";
            args.insert(args.end(), {"--file", disk->file()});
        }
        std::optional<Norvo::Test::SlowShare> share;
        if (c.onShare) {
            const bool calls = *c.onShare == Reads::Direct;
            share.emplace(calls ? 16 << 20 : 1 << 20, *c.onShare, 1ULL << 30,
                          c.shareHangs ? (calls ? 8 << 20 : 1 << 20) : std::numeric_limits<uint64_t>::max());
            if (!share->ready())
                GTEST_SKIP() << "no privilege to mount a file system of its own";
            args.insert(args.end(), {"--file", share->file()});
        }
        std::optional<BusyProcessor> busy;
        if (c.starved)
            busy.emplace(*c.starved);
        connect(c.mode.front(), args);
        if (disk) {
            ASSERT_TRUE(disk->add(peer_.pid()));
        }
        ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s)); // its handshake is read: the slot is free
        if (std::find(c.mode.begin(), c.mode.end(), "--groups") != c.mode.end()) {
            std::ifstream status("/proc/" + std::to_string(peer_.pid()) + "/task/" + std::to_string(peer_.pid()) +
                                 "/status");
            const std::string text{std::istreambuf_iterator<char>(status), {}};
            ASSERT_GT(text.size(), 8192u);
        }
        if (busy && !works)
            busy->start(peer_.pid());
        const auto payload = patterned(16, 9);
        const auto askedBefore = Norvo::Test::SlowDisk::bytesAskedFor(peer_.pid());
        const auto start = std::chrono::steady_clock::now();
        auto sent = std::async(std::launch::async, [&] {
            Message reply;
            return send_message_sync(handle_, M2S_Render, 0, payload.data(), 16, &reply, c.bound, {},
                                     BoundClock::PeerRun);
        });
        if (busy && works) { // starved once at work, as a job put at low priority
            const auto before = Platform::processStatus(peer_.pid()).processorTime;
            const auto atWork = [&] {
                return disk ? Norvo::Test::SlowDisk::bytesAskedFor(peer_.pid()) > askedBefore
                            : Platform::processStatus(peer_.pid()).processorTime - before >= 50ms;
            };
            withinLimit([&] {
                while (!atWork())
                    std::this_thread::sleep_for(1ms);
                return 0;
            });
            busy->start(peer_.pid());
        }
        EXPECT_EQ(withinLimit([&] { return sent.get(); }), c.end);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(bridgeShutdown(), c.end != SendEnd::Replied);
        if (c.end == SendEnd::TimedOut) { // ended by its bound, not judged idle
            EXPECT_GE(waited, std::chrono::seconds(c.bound));
            EXPECT_LT(Platform::processStatus(peer_.pid()).processorTime, std::chrono::seconds(c.bound) / 2)
                << "its waits in the kernel ran its clock, not its processor time";
        }
        if (busy && works) { // it did work without getting the processor time that used to count as work
            EXPECT_LT(Platform::processStatus(peer_.pid()).processorTime, 500ms);
        }
        busy.reset(); // a starved peer would end only once it gets a processor
        destroyBroker(handle_);
        handle_ = nullptr;
        withinLimit([&] {
            peer_.terminate(2s);
            return 0;
        });
        if (c.shareHangs && c.onShare == Reads::Direct) { // waiting for the share's answer through the kill
            EXPECT_FALSE(peer_.valid()) << "let go of";
        }
    }
}

// A peer that a limiter of processor use stops and continues over and over,
// or that a container's runtime freezes and thaws with its control group
// over and over, works while it runs: a bounded send waits for it, however
// little of the time that is. Its time stopped or frozen is neither work
// nor idleness: one that sleeps while it runs is still given up on, once it
// has run for the idle grace.
TEST_F(BrokerFixture, BoundedSendJudgesAPeerStoppedOrFrozenOverAndOverByTheTimeItRuns)
{
    using Version = Norvo::Test::FrozenGroup::Version;
    bridgeTimeouts().idleGrace = 1s;
    struct Case {
        const char* name;
        std::vector<std::string> mode;
        std::optional<Version> frozen; // frozen with a group of this version, else stopped
        std::chrono::milliseconds running;
        std::chrono::milliseconds period;
        SendEnd end;
    };
    const Case cases[] = {
        {"working, stopped and continued", {"work", "150"}, {}, 20ms, 520ms, SendEnd::Replied},
        // Last, as they need privileges.
        {"working, frozen and thawed, first version", {"work", "150"}, Version::First, 20ms, 520ms,
         SendEnd::Replied},
        {"working, frozen and thawed, second version", {"work", "150"}, Version::Second, 20ms, 520ms,
         SendEnd::Replied},
        {"sleeping, its watch reading now and then, frozen and thawed, first version", {"watching", "5"},
         Version::First, 50ms, 200ms, SendEnd::PeerIdle},
        {"sleeping, its watch reading now and then, frozen and thawed, second version", {"watching", "5"},
         Version::Second, 50ms, 200ms, SendEnd::PeerIdle},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.frozen && !Norvo::Test::FrozenGroup::available(*c.frozen)) {
            skipped += std::string(c.name) + ": no such freezer here, or no privilege to freeze a control group; ";
            continue;
        }
        connect(c.mode.front(), {c.mode.begin() + 1, c.mode.end()});
        ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
        std::optional<Norvo::Test::FrozenGroup> group;
        if (c.frozen) {
            group.emplace(peer_.pid(), *c.frozen);
            ASSERT_TRUE(group->holds());
        }
        Message reply;
        const auto payload = patterned(16, 3);
        const SendEnd end = [&] {
            std::optional<Norvo::Test::Throttle> throttle;
            std::optional<Norvo::Test::FreezingOverAndOver> freezing;
            if (group)
                freezing.emplace(*group, c.running, c.period);
            else
                throttle.emplace(peer_.pid(), c.running, c.period);
            // Let run a twenty-sixth of the time, and on a busy machine given
            // a share of the processor in that, a row takes tens of seconds.
            return withinLimit(
                [&] {
                    return send_message_sync(handle_, M2S_Render, 0, payload.data(), 16, &reply, 600, {},
                                             BoundClock::PeerRun);
                },
                90s);
        }();
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(reply.data == payload, c.end == SendEnd::Replied);
        EXPECT_EQ(bridgeShutdown(), c.end != SendEnd::Replied);
        destroyBroker(handle_);
        handle_ = nullptr;
        peer_.terminate(2s);
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

// A bound on the peer's clock counts a wait in the kernel only for the time
// the watch saw: a helper thread's long read of a slow disk, seen to begin,
// is not paid out to the bound once the watch has started afresh: when it
// ends in a pause between two requests (no look sees its end), or when a
// debugger holds the peer right after it ended (the bound stands still
// meanwhile). (The peer sleeps between pieces of its work: time paid out to
// its bound would show before its work is done.)
TEST_F(BrokerFixture, BoundOnThePeersClockCountsWaitsOnlyForTheTimeTheWatchSaw)
{
    bridgeTimeouts().idleGrace = 1s;
    enum class Unwatched { PauseBetweenRequests, DebuggersHold };
    struct Case {
        const char* name;
        Unwatched unwatched;
        const char* work; // ms of processor time on each request
        int bound;        // seconds, on its clock: the second request's, or the one request's
    };
    const Case cases[] = {
        {"ended in a pause between requests", Unwatched::PauseBetweenRequests, "400", 2},
        // Its work lasts past the read; the bound holds it and what is
        // paid before the hold.
        {"ended right before a debugger's hold", Unwatched::DebuggersHold, "2400", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Norvo::Test::SlowDisk disk(32 * 1024); // the helper's read of 256 KiB takes 8 s
        if (!disk.ready())
            GTEST_SKIP() << "no privilege to hold a disk to a rate";
        connect("read-behind", {c.work, "--file", disk.file()});
        ASSERT_TRUE(disk.add(peer_.pid()));
        ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
        const auto payload = patterned(16, 7);
        const auto send = [&](int bound) {
            Message reply;
            const SendEnd end = send_message_sync(handle_, M2S_Render, 0, payload.data(), 16, &reply, bound, {},
                                                  BoundClock::PeerRun);
            EXPECT_EQ(reply.data == payload, end == SendEnd::Replied);
            return end;
        };
        const auto before = Norvo::Test::SlowDisk::bytesReadByCalls(peer_.pid());
        const auto readEnded = [&] {
            withinLimit([&] {
                while (Norvo::Test::SlowDisk::bytesReadByCalls(peer_.pid()) - before < 256 * 1024)
                    std::this_thread::sleep_for(1ms);
                return 0;
            });
        };
        if (c.unwatched == Unwatched::PauseBetweenRequests) {
            // The helper starts to read during the first request, which the
            // watch sees, and is done after it.
            EXPECT_EQ(withinLimit([&] { return send(600); }), SendEnd::Replied);
            readEnded();
            std::this_thread::sleep_for(bridgeTimeouts().idleGrace); // no look for over half the idle grace
            EXPECT_EQ(withinLimit([&] { return send(c.bound); }), SendEnd::Replied);
        } else {
            auto sent = std::async(std::launch::async, [&] { return send(c.bound); });
            readEnded();
            std::this_thread::sleep_for(5 * bridgeTimeouts().waitSlice); // a look or more sees it end
            {
                Norvo::Test::DebuggerHold hold(peer_.pid());
                ASSERT_TRUE(hold.holds());
                std::this_thread::sleep_for(std::chrono::seconds(c.bound + 2)); // past the bound
            }
            EXPECT_EQ(withinLimit([&] { return sent.get(); }, 60s), SendEnd::Replied);
        }
        EXPECT_FALSE(bridgeShutdown());
        destroyBroker(handle_);
        handle_ = nullptr;
        withinLimit([&] {
            peer_.terminate(2s);
            return 0;
        });
    }
}

// A peer held by a debugger does nothing, and none of that time counts
// towards a bound on its clock: held far longer than its bound in the
// middle of its work, it answers once it is let go.
TEST_F(BrokerFixture, PeerHeldByADebuggerPastItsBoundAnswersOnceLetGo)
{
    bridgeTimeouts().idleGrace = 1s;
    connect("work", {"1000"});
    ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
    const auto payload = patterned(16, 5);
    auto sent = std::async(std::launch::async, [&] {
        Message reply;
        const SendEnd end = send_message_sync(handle_, M2S_Render, 0, payload.data(), 16, &reply, 2, {},
                                              BoundClock::PeerRun);
        return std::make_pair(end, reply.data == payload);
    });
    const auto before = Platform::processStatus(peer_.pid()).processorTime;
    withinLimit([&] {
        while (Platform::processStatus(peer_.pid()).processorTime - before < 200ms)
            std::this_thread::sleep_for(1ms);
        return 0;
    });
    {
        Norvo::Test::DebuggerHold hold(peer_.pid());
        ASSERT_TRUE(hold.holds());
        EXPECT_EQ(Platform::processState(peer_.pid()), Platform::ProcessState::Held);
        std::this_thread::sleep_for(5s);
    }
    const auto [end, whole] = withinLimit([&] { return sent.get(); });
    EXPECT_EQ(end, SendEnd::Replied);
    EXPECT_TRUE(whole);
    EXPECT_FALSE(bridgeShutdown());
}

// A send on the peer's clock waits for the slot as a bounded send waits for
// its answer: behind a message the peer works on, however slowly a busy
// machine lets it, it waits past the slot's deadline; behind one the peer
// sleeps on with the slot taken, it gives up after the idle grace. (The
// answers are waited for without a bound here: only the slot is judged.)
TEST_F(BrokerFixture, SendOnThePeersClockWaitsForTheSlotAsForItsAnswer)
{
    bridgeTimeouts().semaphoreWait = 500ms;
    bridgeTimeouts().idleGrace = 1s;
    struct Case {
        const char* name;
        std::vector<std::string> mode;
        SendEnd end;
    };
    const Case cases[] = {
        {"working, starved", {"busy", "2000"}, SendEnd::Replied},
        {"sleeping", {"hold"}, SendEnd::PeerIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool works = c.end == SendEnd::Replied;
        std::optional<BusyProcessor> busy;
        if (works)
            busy.emplace();
        connect(c.mode.front(), {c.mode.begin() + 1, c.mode.end()});
        ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
        // The first message holds the slot while the peer is at it; it waits
        // for its answer without a bound.
        auto first = std::async(std::launch::async, [&] { return request(M2S_UpdateUI, {1}); });
        const auto before = Platform::processStatus(peer_.pid()).processorTime;
        withinLimit([&] {
            while (handle_->p->outgoingPump().empty().value() != 0 ||
                   (works && Platform::processStatus(peer_.pid()).processorTime - before < 50ms))
                std::this_thread::sleep_for(1ms);
            return 0;
        });
        if (busy)
            busy->start(peer_.pid());
        const SendEnd second = withinLimit([&] {
            Message reply;
            return send_message_sync(handle_, M2S_UpdateUI, 0, "2", 1, &reply, 0, {}, BoundClock::PeerRun);
        });
        EXPECT_EQ(second, c.end) << logText();
        EXPECT_EQ(withinLimit([&] { return first.get(); }).type, works ? S2M_ParamStr : Msg_None);
        EXPECT_EQ(bridgeShutdown(), !works);
        busy.reset();
        destroyBroker(handle_);
        handle_ = nullptr;
        peer_.terminate(2s);
    }
}

// A peer whose files this process cannot open (it has no descriptor left)
// is not taken for gone: a send waits for its answer. One that dies then is
// still found gone, as this process's child that has ended, though nothing
// has reaped it: the wait ends, whether it has a bound or not. (The send
// runs on a thread that starts and ends while descriptors are left: under
// UndefinedBehaviorSanitizer a call that needs a new type check opens a
// pipe, which fails without them.)
TEST_F(BrokerFixture, PeerIsJudgedWhileNoDescriptorIsLeft)
{
    struct Case {
        const char* name;
        std::vector<std::string> mode;
        int seconds; // the send's bound, on the peer's clock; 0 for none
        bool dies;
        SendEnd end;
    };
    const Case cases[] = {
        {"working", {"busy", "500"}, 600, false, SendEnd::Replied},
        {"dying, the send bounded", {"silent"}, 600, true, SendEnd::PeerGone},
        {"dying, the send without a bound", {"silent"}, 0, true, SendEnd::PeerGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect(c.mode.front(), {c.mode.begin() + 1, c.mode.end()});
        std::atomic<bool> started{false}, full{false}, done{false}, restored{false};
        SendEnd end = SendEnd::Shut;
        std::thread sender([&] {
            started = true;
            while (!full)
                std::this_thread::sleep_for(1ms);
            Message reply;
            end = send_message_sync(handle_, M2S_UpdateUI, 0, "x", 1, &reply, c.seconds, {}, BoundClock::PeerRun);
            done = true;
            while (!restored) // the thread's end needs a type check too
                std::this_thread::sleep_for(1ms);
        });
        while (!started)
            std::this_thread::sleep_for(1ms);
        {
            Norvo::Test::DescriptorsUsedUp used;
            EXPECT_TRUE(used.full());
            full = true;
            if (c.dies) {
                std::this_thread::sleep_for(300ms); // the send waits for the answer
                ::kill(peer_.pid(), SIGKILL);
            }
            for (int i = 0; i < 3000 && !done; ++i)
                std::this_thread::sleep_for(10ms);
        }
        if (!done) {
            ADD_FAILURE() << "the send did not end within 30 s";
            std::_Exit(99);
        }
        restored = true;
        sender.join();
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(bridgeShutdown(), c.dies);
        destroyBroker(handle_);
        handle_ = nullptr;
        peer_.terminate(2s);
    }
}

// A stopped peer neither reads nor answers. The abort check ends the wait
// for the reply and the wait for the slot it still holds, and leaves the
// bridge up: once the peer runs again, the next request is answered.
TEST_F(BrokerFixture, AbortCheckEndsWaitsOnAStoppedPeer)
{
    VRPC::bridgeTimeouts().replySlice = 600s;
    VRPC::bridgeTimeouts().stoppedGrace = 600s; // only the abort check ends these waits
    connect("echo");
    // The peer must have taken the handshake (freeing the slot) before it
    // stops, or the first request would wait for the slot, not the reply.
    ASSERT_TRUE(handle_->p->waitOutgoingTaken(10s));
    ASSERT_TRUE(Norvo::Test::stopProcess(peer_.pid()));
    std::atomic<bool> abortNow{false};
    std::atomic<int> asked{0};
    const AbortCheck abort = [&] {
        ++asked;
        return abortNow.load();
    };
    const auto send = [&](int seconds) {
        Message reply;
        const auto payload = patterned(32, 11);
        send_message_sync(handle_, M2S_UpdateUI, 0, payload.data(), 32, &reply, seconds, abort);
        return reply;
    };

    // Written into the slot; then the reply never comes.
    auto first = std::async(std::launch::async, [&] { return send(0); });
    withinLimit([&] {
        while (asked.load() < 3) // asked again and again while nothing happens
            std::this_thread::sleep_for(10ms);
        return 0;
    });
    abortNow = true;
    EXPECT_EQ(withinLimit([&] { return first.get(); }, 10s).type, Msg_None);

    // The slot is still taken by the first request: this one never gets it.
    asked = 0;
    EXPECT_EQ(withinLimit([&] { return send(30); }, 10s).type, Msg_None);
    EXPECT_GT(asked.load(), 0);

    EXPECT_FALSE(bridgeShutdown());
    EXPECT_TRUE(alerts().empty()) << alerts().front();
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "send_message_sync() : msg 7 aborted by the caller"), 1) << log;
    EXPECT_EQ(countOf(log, "BrokerBase::send_message_sync() : aborted by the caller before sending"), 1) << log;

    peer_.signal(SIGCONT);
    const auto payload = patterned(100, 12);
    EXPECT_EQ(withinLimit([&] { return request(M2S_UpdateUI, payload); }).data, payload);
}

// Writers of one process queue for the slot; one that waits behind another
// hears its abort check too.
TEST_F(BrokerFixture, AbortCheckEndsAWaitBehindAnotherWriter)
{
    VRPC::bridgeTimeouts().semaphoreWait = 30s;
    connect("hold");
    // The peer takes the first request and keeps its slot; the second fills
    // the slot again and then waits for it with nothing to abort it.
    auto first = std::async(std::launch::async, [&] { return request(M2S_UpdateUI, {1}); });
    std::this_thread::sleep_for(100ms);
    auto second = std::async(std::launch::async, [&] { return request(M2S_UpdateUI, {2}); });
    std::this_thread::sleep_for(100ms);
    auto third = std::async(std::launch::async, [&] {
        Message reply;
        const char byte = 3;
        send_message_sync(handle_, M2S_UpdateUI, 0, &byte, 1, &reply, 0, [] { return true; });
        return reply;
    });
    EXPECT_EQ(withinLimit([&] { return third.get(); }, 10s).type, Msg_None);
    EXPECT_FALSE(bridgeShutdown());
    handle_->p->stop();
    EXPECT_EQ(withinLimit([&] { return second.get(); }).type, Msg_None);
    EXPECT_EQ(withinLimit([&] { return first.get(); }).type, Msg_None);
}

TEST_F(BrokerFixture, MalformedSlotHeadsAreRefusedAndTheReceiverGoesOn)
{
    connect("malformed");
    const auto payload = patterned(100, 4);
    const Message reply = withinLimit([&] { return request(M2S_UpdateUI, payload); });
    EXPECT_EQ(reply.type, S2M_ParamStr);
    EXPECT_TRUE(reply.data == payload);
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "refused message: length out of range"), 3) << log;
    EXPECT_EQ(countOf(log, "refused message: unknown type"), 3) << log;
    EXPECT_EQ(countOf(log, "refused message: payload too short for its type"), 1) << log;
    EXPECT_EQ(countOf(log, "for no waiting request dropped"), 1) << log;
    // Still running: another request goes through.
    EXPECT_EQ(request(M2S_UpdateUI, payload).data, payload);
    EXPECT_TRUE(unexpected_.empty());
}

TEST_F(BrokerFixture, ShortRequestThatWaitsStillReachesTheDispatcher)
{
    connect("echo");
    // Too short for a change request's fixed fields: the dispatcher reads
    // what is there and answers, so the sender is not left waiting.
    const std::vector<char> payload = {1, 2, 3, 4, 5};
    const Message reply = withinLimit([&] { return request(M2S_ParamChanged, payload, 5); });
    EXPECT_EQ(reply.type, S2M_ParamStr);
    EXPECT_TRUE(reply.data == payload);
}

TEST_F(BrokerFixture, AnswerBeforeAStopReachesThePeer)
{
    connect("echo");
    // The peer answers the quit request and stops its bridge right after.
    send_message_async(handle_, M2S_Quit, 0, nullptr, 0);
    EXPECT_EQ(peer_.wait(5s), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(unexpected_, std::vector<int32_t>{S2M_Exiting});
}

TEST_F(BrokerFixture, RefusedReplyFailsItsRequestAtOnce)
{
    connect("short-reply");
    const Message reply = withinLimit([&] { return request(M2S_UpdateUI, patterned(10, 5)); });
    EXPECT_EQ(reply.type, Msg_None);
    EXPECT_FALSE(bridgeShutdown());
}

TEST_F(BrokerFixture, TimedRequestWithoutAnswerStopsTheBridge)
{
    connect("silent");
    const Message reply = withinLimit([&] { return request(M2S_ParamsSetup, {0, 0, 0, 3}, 1); });
    EXPECT_EQ(reply.type, Msg_None);
    EXPECT_TRUE(bridgeShutdown());
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("send_message_sync() timeout (1 seconds), msg 3"), std::string::npos);
    // Every later request returns at once, empty.
    EXPECT_EQ(request(M2S_UpdateUI, {1}).type, Msg_None);
    EXPECT_EQ(alerts().size(), 1u);
    // The peer sees its pumps shut and ends cleanly.
    EXPECT_EQ(peer_.wait(10s), 0);
}

TEST_F(BrokerFixture, HeldSlotFailsTheNextWriterAndShutsTheBridge)
{
    VRPC::bridgeTimeouts().semaphoreWait = 300ms;
    connect("hold");
    auto first = std::async(std::launch::async, [&] { return request(M2S_UpdateUI, {1}); });
    // The peer takes the first request and never gives the slot back.
    const Message second = withinLimit([&] {
        std::this_thread::sleep_for(100ms);
        return request(M2S_UpdateUI, {2});
    });
    EXPECT_EQ(second.type, Msg_None);
    EXPECT_EQ(withinLimit([&] { return first.get(); }).type, Msg_None);
    EXPECT_TRUE(bridgeShutdown());
    const auto shown = alerts();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].find("Writer: s_empty.timed_wait() failed"), std::string::npos);
}

TEST_F(BrokerFixture, StopWakesEveryWaitingRequestAtOnce)
{
    VRPC::bridgeTimeouts().replySlice = 600s; // only the stop can end these waits
    connect("silent");
    std::vector<std::future<Message>> waiting;
    for (int i = 0; i < 4; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return request(M2S_UpdateUI, {7}); }));
    std::this_thread::sleep_for(200ms);
    handle_->p->stop();
    for (auto& w : waiting)
        EXPECT_EQ(withinLimit([&] { return w.get(); }).type, Msg_None);
    // A send after the stop is dropped without an exception.
    EXPECT_NO_THROW(send_message_async(handle_, M2S_UpdateUI, 0, "x", 1));
}

TEST_F(BrokerFixture, QuitIsAnsweredAndEndsThePeer)
{
    connect("echo");
    send_message_async(handle_, M2S_Quit, 0, nullptr, 0);
    EXPECT_EQ(peer_.wait(10s), 0);
    withinLimit([&] {
        while (!bridgeShutdown())
            std::this_thread::sleep_for(10ms);
        return 0;
    });
    // The answer to quit is expected: it is never reported as unexpected.
    EXPECT_TRUE(alerts().empty());
}

TEST_F(BrokerFixture, ASecondBrokerInTheSameProcessWorks)
{
    connect("echo");
    destroyBroker(handle_);
    handle_ = nullptr;
    EXPECT_EQ(peer_.wait(10s), 0);
    EXPECT_FALSE(std::filesystem::exists(base_ + "_m2s"));
    EXPECT_FALSE(std::filesystem::exists(base_ + "_s2m"));

    base_ = dir_.file("norvo-second");
    connect("echo");
    EXPECT_FALSE(bridgeShutdown());
    const auto payload = patterned(4096, 9);
    EXPECT_EQ(request(M2S_UpdateUI, payload).data, payload);
}

TEST_F(BrokerFixture, SendersRefuseAMissingBroker)
{
    struct Case {
        BrokerHandle* handle;
        const char* asyncText;
        const char* syncText;
    };
    BrokerHandle empty;
    const Case cases[] = {
        {nullptr, "send_message_async() - this is NULL", "send_message_sync() - this is NULL"},
        {&empty, "send_message_async() - p is NULL", "send_message_sync() - p is NULL"},
    };
    for (const auto& c : cases) {
        try {
            send_message_async(c.handle, M2S_Quit, 0, nullptr, 0);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.asyncText);
        }
        Message reply;
        try {
            send_message_sync(c.handle, M2S_Quit, 0, nullptr, 0, &reply, 0);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.syncText);
        }
    }
}

TEST_F(BrokerFixture, SlaveStopsWhenTheMasterProcessIsGone)
{
    // A master in a process of its own, killed without any clean-up.
    auto master = Platform::ChildProcess::start(BRIDGE_PEER_PATH, {base_, log_, "master"});
    withinLimit([&] {
        // Wait until the master has created its pumps and signed them.
        for (;;) {
            char head[24] = {};
            std::ifstream(base_ + "_m2s", std::ios::binary).read(head, sizeof head);
            if (VRPC::readUInt64(head + 16) != 0)
                return 0;
            std::this_thread::sleep_for(10ms);
        }
    });
    peer_ = Platform::ChildProcess::start(BRIDGE_PEER_PATH, {base_, log_, "echo", "--ms", "200"});
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(peer_.running()) << "the slave must keep running while its master lives";
    master.signal(SIGKILL);
    ASSERT_TRUE(master.wait(5s).has_value());
    EXPECT_EQ(peer_.wait(10s), 0);
}
