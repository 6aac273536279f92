#pragma once
// Our own declarations of the host suites the plug-in acquires, written from
// the public documentation of the After Effects interface: the suite names
// and version numbers are the interface's; each suite lists the functions
// this project uses, in the interface's order.

#include "plugins/ae/sdk/ae_effect.h"

extern "C" {

typedef int32_t SPErr;
typedef int32_t SPBoolean;

enum : SPErr {
    kSPNoError = 0,
    kSPSuiteNotFoundError = static_cast<SPErr>(0x21466e64), // '!Fnd'
};

// The host's suite broker, in in_data's pica_basicP.
struct SPBasicSuite {
    SPErr (*AcquireSuite)(const char* name, int32_t version, const void** suite);
    SPErr (*ReleaseSuite)(const char* name, int32_t version);
    SPBoolean (*IsEqual)(const char* token1, const char* token2);
    SPErr (*AllocateBlock)(size_t size, void** block);
    SPErr (*FreeBlock)(void* block);
    SPErr (*ReallocateBlock)(void* block, size_t newSize, void** newblock);
    SPErr (*Undefined)(void);
};

// Host memory handles.
#define kPFHandleSuite "PF Handle Suite"
enum { kPFHandleSuiteVersion1 = 2 };
struct PF_HandleSuite1 {
    PF_Handle (*host_new_handle)(A_HandleSize size);
    void* (*host_lock_handle)(PF_Handle pf_handle);
    void (*host_unlock_handle)(PF_Handle pf_handle);
    void (*host_dispose_handle)(PF_Handle pf_handle);
    A_HandleSize (*host_get_handle_size)(PF_Handle pf_handle);
    PF_Err (*host_resize_handle)(A_HandleSize new_sizeL, PF_Handle* handlePH);
};

// The C library as the host offers it.
#define kPFANSISuite "PF ANSI Suite"
enum { kPFANSISuiteVersion1 = 1 };
struct PF_ANSICallbacksSuite1 {
    double (*atan)(double);
    double (*atan2)(double y, double x);
    double (*ceil)(double);
    double (*cos)(double);
    double (*exp)(double);
    double (*fabs)(double);
    double (*floor)(double);
    double (*fmod)(double x, double y);
    double (*hypot)(double x, double y);
    double (*log)(double);
    double (*log10)(double);
    double (*pow)(double x, double y);
    double (*sin)(double);
    double (*sqrt)(double);
    double (*tan)(double);
    int (*sprintf)(A_char* buffer, const A_char* format, ...);
    A_char* (*strcpy)(A_char* dest, const A_char* src);
    double (*asin)(double);
    double (*acos)(double);
};

// Parameter utilities: changing a parameter's interface.
#define kPFParamUtilsSuite "PF Param Utils Suite"
enum { kPFParamUtilsSuiteVersion3 = 3 };
struct PF_ParamUtilsSuite3 {
    PF_Err (*PF_UpdateParamUI)(PF_ProgPtr effect_ref, PF_ParamIndex param_index, const PF_ParamDef* defP);
};

// General plug-in utilities: registration with the host.
typedef A_long AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
#define kAEGPUtilitySuite "AEGP Utility Suite"
enum { kAEGPUtilitySuiteVersion3 = 7 };
struct AEGP_UtilitySuite3 {
    A_Err (*AEGP_ReportInfo)(AEGP_PluginID aegp_plugin_id, const A_char* info_string);
    A_Err (*AEGP_StartUndoGroup)(const A_char* undo_name);
    A_Err (*AEGP_EndUndoGroup)(void);
    A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                   AEGP_PluginID* plugin_id);
};

} // extern "C"
