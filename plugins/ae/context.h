#pragma once
// One command from the host: its arguments and the host suites acquired
// while it runs. A suite is acquired on first use and released when the
// command ends; a suite the host does not offer makes the acquisition throw
// the int PF_Err_BAD_CALLBACK_PARAM, which becomes the command's error.

#include "plugins/ae/sdk/ae_suites.h"

#include <string>
#include <vector>

namespace Norvo::AEPlugin {

// Puts `text` in the host's return message (cut to fit) and asks the host
// to show it; nothing without an out_data.
void tellUser(PF_OutData* out_data, const std::string& text);

class CommandContext {
public:
    CommandContext(PF_InData* in, PF_OutData* out, PF_ParamDef** params, PF_LayerDef* output, void* extra)
        : in_data(in), out_data(out), params(params), output(output), extra(extra)
    {
    }
    ~CommandContext();
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    PF_InData* const in_data;
    PF_OutData* const out_data;
    PF_ParamDef** const params;
    PF_LayerDef* const output;
    void* const extra;

    // Puts `text` in the host's return message (see the free function).
    void tellUser(const std::string& text);

    const PF_HandleSuite1& handleSuite();
    const PF_ANSICallbacksSuite1& ansiSuite();
    const PF_ParamUtilsSuite3& paramUtilsSuite();
    const AEGP_UtilitySuite3& utilitySuite();

private:
    const void* acquire(const char* name, int32_t version);

    struct Acquired {
        const char* name;
        int32_t version;
        const void* suite;
    };
    std::vector<Acquired> acquired_;
};

} // namespace Norvo::AEPlugin
