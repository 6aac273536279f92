#pragma once
// A master end of the bridge in the test process and a real peer process at
// the other end.

#include "bridge/broker.h"
#include "bridge/config.h"
#include "bridge/log.h"

#include "platform/alert.h"
#include "platform/process.h"

#include "tests/support/count_of.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::Test {

class BrokerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_ = dir_.file("norvo-test");
        log_ = dir_.file("thunk.log");
        VRPC::setLogPaths(log_, "");
        VRPC::setLogSide('M');
        auto& t = VRPC::bridgeTimeouts();
        t.semaphoreWait = std::chrono::milliseconds(2000);
        t.replySlice = std::chrono::milliseconds(100);
        t.peerWatch = std::chrono::milliseconds(200);
        Platform::setAlertHandler([this](const std::string&, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            alerts_.push_back(text);
        });
    }

    void TearDown() override
    {
        if (handle_)
            VRPC::destroyBroker(handle_);
        handle_ = nullptr;
        peer_.terminate(std::chrono::milliseconds(2000));
        Platform::setAlertHandler({});
        VRPC::bridgeTimeouts() = VRPC::BridgeTimeouts{};
        // The log is the process's as it started: the slave's side, no file.
        VRPC::setLogSide('S');
        VRPC::setLogPaths("", "");
    }

    // Creates the master broker, starts the peer in `mode` and handshakes.
    // With `readyFor`, the master readies the bridge for frames of that many
    // bytes before the peer starts, as a master that knows its frames does.
    // With `whileUnread`, the handshake is written before the peer starts,
    // the bridge is readied only then, and `whileUnread` runs while the
    // handshake waits in the slot, unread; `peerStarted` then runs once the
    // peer has started, before the answer is waited for.
    void connect(const std::string& mode, std::vector<std::string> extra = {}, int64_t readyFor = 0,
                 const std::function<void()>& whileUnread = {}, const std::function<void()>& peerStarted = {})
    {
        handle_ = VRPC::createBroker(base_, true, [this](VRPC::Message& m) {
            std::lock_guard<std::mutex> lock(mutex_);
            unexpected_.push_back(m.type);
        });
        if (readyFor > 0 && !whileUnread)
            VRPC::prepareTransfers(handle_, readyFor);
        std::vector<std::string> args = {base_, log_, mode};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto pid = VRPC::makeInt32Payload(static_cast<int32_t>(Platform::currentProcessId()));
        VRPC::Message reply;
        const auto handshake = [&] {
            VRPC::send_message_sync(handle_, VRPC::M2S_Handshake, 0, pid.data(), 4, &reply, 30);
        };
        if (whileUnread) {
            std::thread sender(handshake);
            const auto written = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (handle_->p->outgoingPump().full().value() == 0 && std::chrono::steady_clock::now() < written)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (readyFor > 0)
                VRPC::prepareTransfers(handle_, readyFor);
            whileUnread();
            peer_ = Platform::ChildProcess::start(BRIDGE_PEER_PATH, args);
            handle_->p->setPeerProcess(peer_.pid());
            if (peerStarted)
                peerStarted();
            sender.join();
        } else {
            peer_ = Platform::ChildProcess::start(BRIDGE_PEER_PATH, args);
            handle_->p->setPeerProcess(peer_.pid());
            handshake();
        }
        ASSERT_EQ(reply.type, VRPC::S2M_Started);
        ASSERT_EQ(reply.data.size(), 8u);
        EXPECT_EQ(VRPC::readUInt64(reply.data.data()), static_cast<uint64_t>(peer_.pid()));
    }

    VRPC::Message request(int32_t type, const std::vector<char>& payload, int seconds = 0)
    {
        VRPC::Message reply;
        VRPC::send_message_sync(handle_, type, 0, payload.data(), static_cast<int32_t>(payload.size()),
                                &reply, seconds);
        return reply;
    }

    std::vector<std::string> alerts()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return alerts_;
    }

    std::string logText() const { return readFile(log_); }

    TempDir dir_;
    std::string base_;
    std::string log_;
    Platform::ChildProcess peer_;
    VRPC::BrokerHandle* handle_ = nullptr;
    std::mutex mutex_;
    std::vector<int32_t> unexpected_;
    std::vector<std::string> alerts_;
};

// A payload whose bytes depend on their position and on `seed`.
inline std::vector<char> patterned(std::size_t size, unsigned seed)
{
    std::vector<char> v(size);
    uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        v[i] = static_cast<char>(x >> 24);
    }
    return v;
}

} // namespace Norvo::Test
