#pragma once
// A test host that plays After Effects or Premiere Pro for an effect
// plug-in: it loads the plug-in's bundle with dlopen, calls its entry point
// with the commands a host sends, offers the host suites and callbacks the
// plug-in uses, and records what the plug-in does with them (the
// parameters it adds, the values and change flags it writes back, the
// interface updates, the handles and suites it takes and gives back).
//
// One host at a time: the suites reach it through a process-wide pointer.
// Commands may come from several threads at once, as a host renders. The
// host unloads the module when it goes (as a host does at exit), so the next
// host of the process starts a fresh plug-in.

#include "plugins/ae/sdk/ae_suites.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Norvo::Test::AE {

struct HostOptions {
    A_long applicationId = fourCharCode("FXTC");
    PF_SpecVersion version{13, 28}; // the interface version the host speaks
    std::string failingSuite;       // a suite this host does not offer
    bool handsBackGlobalData = true; // later commands get the global data handle back
};

// An image owned by the host: four channels of 8 bits (16 when deep) per
// pixel, alpha first, with `padding` spare bytes after every row.
class HostWorld {
public:
    HostWorld() = default;
    HostWorld(int width, int height, int padding = 0, bool deep = false);
    HostWorld(const HostWorld& other);
    HostWorld& operator=(const HostWorld& other);

    PF_LayerDef& def() { return def_; }
    const PF_LayerDef& def() const { return def_; }
    int width() const { return def_.width; }
    int height() const { return def_.height; }
    int rowBytes() const { return def_.rowbytes; }
    int pixelBytes() const { return (def_.world_flags & PF_WorldFlag_DEEP) ? 8 : 4; }
    unsigned char* row(int y) { return storage_.data() + static_cast<std::size_t>(y) * def_.rowbytes; }
    const unsigned char* row(int y) const { return storage_.data() + static_cast<std::size_t>(y) * def_.rowbytes; }
    // The pixels without the row padding.
    std::vector<unsigned char> packed() const;
    void fill(unsigned char value);

private:
    PF_LayerDef def_{};
    std::vector<unsigned char> storage_;
};

// The render settings of one frame.
struct Frame {
    PF_RationalScale downsampleX{1, 1};
    PF_RationalScale downsampleY{1, 1};
    A_long time = 0;
    A_long timeStep = 1;
};

// One call of the parameter-utilities suite's interface update.
struct UiUpdate {
    PF_ParamIndex index;
    PF_ParamDef def;
};

class Host {
public:
    // Loads the module inside `bundle` ("…/X.plugin"). Throws std::runtime_error.
    explicit Host(const std::string& bundle, HostOptions options = {});
    ~Host(); // unloads the module
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const HostOptions& options() const { return options_; }
    // The module's code file.
    const std::string& modulePath() const { return modulePath_; }
    // dlclose; true when the module's code is no longer mapped in the process.
    bool unloadModule();
    // From the next command on, this suite fails to acquire ("" for none).
    void setFailingSuite(const std::string& name);

    PF_Err about(std::string* message = nullptr);
    PF_Err globalSetup();
    PF_Err paramsSetup();
    // Renders `input` into `output` with the current parameters.
    PF_Err render(const HostWorld& input, HostWorld& output, const Frame& frame = {});
    // The user changed parameter `index` (after setParam) of an effect on a
    // layer of `width` x `height` pixels: the plug-in's writes land in the
    // parameters, their change flags in changeFlags().
    PF_Err userChangedParam(PF_ParamIndex index, A_long width, A_long height);
    PF_Err updateParamsUI();
    PF_Err doDialog();
    PF_Err globalSetdown();
    // Any command, with the current parameters.
    PF_Err command(PF_Cmd cmd, void* extra = nullptr);

    // The parameters as the host holds them; index 0 is the input layer.
    std::vector<PF_ParamDef> params() const;
    void setParam(PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change);
    // Replaces the parameters, as a host does when it opens a project with
    // the effect applied (no parameter setup in that process).
    void setParams(std::vector<PF_ParamDef> params);
    // The change flags the plug-in set in the last userChangedParam().
    std::vector<PF_ChangeFlags> changeFlags() const;
    std::vector<UiUpdate> uiUpdates() const;
    std::vector<std::string> registrations() const;
    // The output record of the last command that finished.
    PF_OutData lastOutData() const;
    PF_Handle globalData() const;
    // What the global data handle holds, or nothing without one.
    std::vector<unsigned char> globalDataBytes() const;

    // Commands from now on report this from the abort callback.
    void setAbortResult(PF_Err err);

    // What the plug-in did not give back: handles not disposed, locks not
    // undone, suites not released, and misuse of any of them.
    std::vector<std::string> leaks() const;

    // The host side of the callbacks, reached through the effect reference
    // and the process-wide host.
    PF_Err addParam(PF_ParamIndex index, const PF_ParamDef* def);
    PF_Err updateParamUI(PF_ParamIndex index, const PF_ParamDef* def);
    SPErr acquireSuite(const char* name, int32_t version, const void** suite);
    SPErr releaseSuite(const char* name, int32_t version);
    PF_Handle newHandle(A_HandleSize size);
    void* lockHandle(PF_Handle handle);
    void unlockHandle(PF_Handle handle);
    void disposeHandle(PF_Handle handle);
    A_HandleSize handleSize(PF_Handle handle);
    A_Err registerPlugin(const A_char* name, AEGP_PluginID* id);
    PF_Err abortResult() const;
    static Host* current();

private:
    PF_InData makeInData(A_long numParams) const;
    PF_Err call(PF_Cmd cmd, std::vector<PF_ParamDef>& params, PF_LayerDef* output, void* extra,
                const Frame& frame, A_long width, A_long height);

    HostOptions options_;
    std::string modulePath_;
    void* module_ = nullptr;
    PF_EntryPointFunc entry_ = nullptr;

    mutable std::mutex mutex_;
    std::vector<PF_ParamDef> params_;
    std::vector<PF_ParamDef> added_; // during a parameter setup
    bool inParamsSetup_ = false;
    std::vector<PF_ChangeFlags> changeFlags_;
    std::vector<UiUpdate> uiUpdates_;
    std::vector<std::string> registrations_;
    PF_OutData lastOut_{};
    PF_Handle globalData_ = nullptr;
    PF_Err abortResult_ = PF_Err_NONE;

    struct Block {
        A_HandleSize size;
        int locks;
    };
    std::map<PF_Handle, Block> handles_;
    std::map<std::string, int> suites_; // "name/version" -> acquired minus released
    std::vector<std::string> misuse_;
};

} // namespace Norvo::Test::AE
