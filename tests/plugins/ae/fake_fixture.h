#pragma once
// The After Effects plug-in in the test host, with a stand-in filter
// application whose answers each test writes and whose records each test
// reads. HOME, the XDG folders, the bridge's folder and the stand-in's
// folder all lie in a private temporary folder.

#include "tests/plugins/ae/ae_host.h"

#include "bridge/message.h"
#include "bridge/params.h"

#include "tests/support/private_home.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::Test::AE {

namespace fs = std::filesystem;

// One request the stand-in received.
struct Request {
    int type = 0;
    std::vector<char> data;
};

// True once no process of that id exists any more, not even as a zombie.
inline bool vanishes(int pid, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (fs::exists("/proc/" + std::to_string(pid))) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class FakePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        useHome(dir_.path() / "home");
        fs::create_directories(rpc());
        fs::create_directories(fake());
        ::setenv("NORVO_RPC_DIR", rpc().c_str(), 1);
        ::setenv("AE_FAKE_DIR", fake().c_str(), 1);
    }

    // The plug-in goes with the host, so that no state of this case (its
    // log files, its parameter map, its connection) reaches the next one.
    void TearDown() override
    {
        if (!host_)
            return;
        host_->globalSetdown();
        if (pinned_)
            ::dlclose(pinned_);
        EXPECT_TRUE(host_->unloadModule()) << "the plug-in stays loaded";
        host_.reset();
    }

    Host& host(HostOptions options = {})
    {
        host_.emplace(LINECAST_AE_FAKE_BUNDLE, std::move(options));
        return *host_;
    }
    // Keeps the plug-in loaded until the case ends, across the hosts it makes.
    void keepPluginLoaded()
    {
        if (!pinned_ && host_)
            pinned_ = ::dlopen(host_->modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(pinned_, nullptr);
    }
    // A host whose plug-in is set up and has its parameters.
    Host& readyHost(const std::string& description, HostOptions options = {})
    {
        describe(description);
        Host& h = host(std::move(options));
        EXPECT_EQ(h.globalSetup(), PF_Err_NONE);
        EXPECT_EQ(h.paramsSetup(), PF_Err_NONE);
        return h;
    }

    fs::path rpc() const { return dir_.path() / "rpc"; }
    fs::path fake() const { return dir_.path() / "fake"; }
    fs::path logs() const { return dir_.path() / "home/.local/state/NORVO/Logs"; }

    void describe(const std::string& info) const { writeFile((fake() / "description.info").string(), info); }
    void answerChanges(const std::string& info) const { writeFile((fake() / "changes.info").string(), info); }
    void renderMode(const std::string& mode) const { writeFile((fake() / "render").string(), mode); }

    std::vector<Request> requests() const
    {
        std::vector<fs::path> files;
        if (fs::exists(fake() / "requests"))
            for (const auto& e : fs::directory_iterator(fake() / "requests"))
                if (e.path().extension() != ".part")
                    files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<Request> found;
        for (const auto& f : files) {
            const std::string name = f.filename().string();
            const std::string bytes = readFile(f.string());
            found.push_back({std::stoi(name.substr(name.find('-') + 1)), std::vector<char>(bytes.begin(), bytes.end())});
        }
        return found;
    }
    std::vector<Request> requests(int type) const
    {
        std::vector<Request> found;
        for (Request& r : requests())
            if (r.type == type)
                found.push_back(std::move(r));
        return found;
    }
    // The requests other than the handshake and the quit request.
    int commandRequests() const
    {
        int n = 0;
        for (const Request& r : requests())
            n += r.type != VRPC::M2S_Handshake && r.type != VRPC::M2S_Quit;
        return n;
    }

    // The stand-ins started so far: their process ids and start arguments.
    std::vector<std::pair<int, std::string>> started() const
    {
        std::vector<std::pair<int, std::string>> found;
        for (const auto& e : fs::directory_iterator(fake())) {
            const std::string name = e.path().filename().string();
            if (name.rfind("started-", 0) == 0)
                found.emplace_back(std::stoi(name.substr(8)), readFile(e.path().string()));
        }
        return found;
    }

    std::string thunkLog() const { return readFile((logs() / "NorvoRPC_1.log").string()); }

    // No bridge file and no stand-in process is left.
    void expectNothingLeft() const
    {
        for (const auto& e : fs::directory_iterator(rpc()))
            ADD_FAILURE() << "left behind: " << e.path();
        for (const auto& [pid, args] : started())
            EXPECT_TRUE(vanishes(pid)) << "the filter application " << pid << " still runs";
    }

    TempDir dir_;
    std::optional<Host> host_;
    void* pinned_ = nullptr;
};

// The description's parameter of a values text, by id.
inline VRPC::ParamTree valueOf(const VRPC::ParamTree& values, int id)
{
    // Compared as text: the sanitizer builds warn about boost's optional numbers.
    for (const auto& [key, param] : values)
        if (param.get<std::string>("id", "") == std::to_string(id))
            return param;
    ADD_FAILURE() << "no value for id " << id;
    return {};
}

// The values text and header of a recorded render request.
struct RecordedRender {
    VRPC::RenderHeader header;
    VRPC::ParamTree values;
    std::vector<unsigned char> pixels;
};

inline RecordedRender recordedRender(const Request& r)
{
    const auto view = VRPC::parseRenderRequest(r.data);
    if (!view) {
        ADD_FAILURE() << "not a render request";
        return {};
    }
    RecordedRender out;
    out.header = view->header;
    out.values = VRPC::deserialize(view->text);
    const auto* p = reinterpret_cast<const unsigned char*>(view->pixels);
    out.pixels.assign(p, p + static_cast<std::size_t>(view->rowBytes) * view->header.height);
    return out;
}

} // namespace Norvo::Test::AE
