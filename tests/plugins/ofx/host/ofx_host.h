#pragma once
// An OpenFX host for tests, with no display: it loads a plug-in bundle with
// dlopen as hosts do, checks its plug-in record, offers the property,
// image-effect, parameter and message suites over typed property stores,
// drives the actions of one filter effect and renders frames on any number
// of threads at once.

#include "tests/plugins/ofx/host/property_set.h"
#include "tests/plugins/ofx/host/test_image.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Norvo::OfxTest {

// One host parameter: its type, properties and current value.
struct Param {
    std::string name;
    std::string type;
    PropertySet props;
    double value[3] = {0, 0, 0}; // double, RGB
    int integer = 0;             // boolean, choice
};

struct ParamSet {
    PropertySet props;
    std::vector<std::unique_ptr<Param>> params; // in definition order
    int editDepth = 0;
    std::vector<std::string> editNames; // names given to paramEditBegin
    Param* find(const std::string& name) const;
};

struct Clip {
    std::string name;
    PropertySet props;
    std::optional<OfxRectD> region; // its region of definition, when the host gives one
};

// A plug-in descriptor or an effect instance.
struct Effect {
    bool instance = false;
    PropertySet props;
    ParamSet params;
    std::map<std::string, std::unique_ptr<Clip>> clips;
};

// Ends the process with status 124 and a line on standard error when it is
// still alive after `limit`: a plug-in that hangs a host fails its test at
// once instead of stalling it.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

struct HostMessage {
    std::string type;
    std::string text;
};

struct HostOptions {
    // Suites the host answers with null.
    std::set<std::string> missingSuites;
    // Report the plug-in's own value writes as user edits (hosts that do so).
    bool pluginWritesAsUserEdits = false;
    // Called with the clip's name at every image fetch, before the image is
    // given: a test throws from it, as the code of a host may.
    std::function<void(const std::string& clip)> onImageFetch;
    // Runs on the plug-in's thread after each of its value writes, before
    // the host tells it of the write.
    std::function<void(const std::string& name)> afterPluginWrite;
};

class TestHost {
public:
    explicit TestHost(HostOptions options = {});
    ~TestHost(); // unloads the binary if still loaded
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The code file of a bundle: <bundle>/Contents/Linux-x86-64/<name>.ofx.
    static std::string codeFileOf(const std::string& bundle);

    // dlopen, the two exports, the record's checks and the set-host call.
    // False, with the reason, when any of it fails.
    bool loadBinary(const std::string& bundle, std::string* why);
    // dlclose, within the teardown limit; true when the code is no longer
    // mapped in the process.
    bool unloadBinary();
    void setTeardownLimit(std::chrono::milliseconds limit) { teardownLimit_ = limit; }
    int numberOfPlugins() const { return numberOfPlugins_; }
    const OfxPlugin* plugin(int index) const;

    // Actions of the standard life cycle (each returns the plug-in's status).
    OfxStatus load();
    OfxStatus describe();
    OfxStatus describeInContext();
    OfxStatus createInstance();
    OfxStatus destroyInstance();
    OfxStatus unload();
    // Any action with a free text, on the instance (or the descriptor).
    OfxStatus sendAction(const char* action, bool onInstance = true);

    Effect& descriptor() { return *descriptor_; }
    Effect& contextDescriptor() { return *contextDescriptor_; }
    Effect& instance() { return *instance_; }
    Param* param(const std::string& name) const;
    // What the instance tells of the frames it draws: the project's extent
    // (canonical coordinates) and pixel aspect ratio, and the source clip's
    // region of definition. The host gives neither until they are set.
    void setProjectSize(double width, double height, double pixelAspect = 1);
    void setSourceRegion(OfxRectD region, double pixelAspect = 1);

    // The user edits parameters: the new values are set, then the host sends
    // begin, one instance-changed per name and end.
    OfxStatus userEdits(const std::vector<std::string>& names);
    OfxStatus userEdit(const std::string& name) { return userEdits({name}); }
    // Instance-changed actions without a begin/end pair around them.
    OfxStatus userEditUnbatched(const std::string& name);

    // One render of `window` at `time` from `source` into `output`.
    OfxStatus render(double time, OfxRectI window, TestImage& source, TestImage& output);
    // What the image-effect suite's abort answers from now on.
    void setAbort(bool abort) { abort_.store(abort); }
    // Images fetched and not yet released, over all renders.
    int imagesHeld() const { return imagesHeld_.load(); }

    std::vector<HostMessage> messages() const;
    int pluginWrites() const { return pluginWrites_.load(); }
    int instanceChangedCalls() const { return instanceChangedCalls_.load(); }

private:
    friend struct Suites;
    OfxStatus call(const char* action, const void* handle, PropertySet* inArgs, PropertySet* outArgs = nullptr);
    OfxStatus notifyChanged(const std::string& name, const char* reason);

    HostOptions options_;
    std::chrono::milliseconds teardownLimit_{30000};
    PropertySet hostProps_;
    OfxHost hostRecord_{};
    void* library_ = nullptr;
    std::string codeFile_;
    int numberOfPlugins_ = 0;
    OfxPlugin* (*getPlugin_)(int) = nullptr;
    OfxPlugin* plugin_ = nullptr;

    std::unique_ptr<Effect> descriptor_;
    std::unique_ptr<Effect> contextDescriptor_;
    std::unique_ptr<Effect> instance_;

    mutable std::mutex messageMutex_;
    std::vector<HostMessage> messages_;
    std::atomic<int> imagesHeld_{0};
    std::atomic<bool> abort_{false};
    std::atomic<int> pluginWrites_{0};
    std::atomic<int> instanceChangedCalls_{0};
};

} // namespace Norvo::OfxTest
