/*
 * The types here meet at the entry point: the host passes a command selector, a PF_InData whose
 * callbacks and scalars describe the call, a PF_OutData the plug-in fills, a list of parameter
 * pointers and an output layer. A parameter's payload sits in the union of PF_ParamDef, read by
 * its param_type; a layer's pixels come from the utility accessors, the 8-bit or 16-bit one as
 * PF_WorldFlag_DEEP says. The extern "C" block keeps the names and layout as C sees them, and the
 * two constexpr helpers sit outside it.
 */
#pragma once
// Our own declarations of the After Effects effect interface, written from
// its public documentation. Names and numbers are the interface's; the
// structures hold only the members this project uses, in the interface's
// order, so their layout matches our test host and not a binary host.
// Shared by the plug-in and the test host; plain C layout, no C++ types.

#include <cstddef>
#include <cstdint>

extern "C" {

// ---- scalar types -------------------------------------------------------------

typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint8_t A_u_char;
typedef char A_char;
typedef uint8_t A_Boolean;
typedef uint64_t A_u_longlong;
typedef A_u_longlong A_HandleSize;
typedef A_long A_Err;

typedef A_long PF_Err;
typedef A_long PF_Cmd;
typedef A_long PF_ParamIndex;
typedef A_long PF_ParamValue;
// For example, 1.0 is 0x00010000 (65536) and 0.5 is 0x00008000.
typedef A_long PF_Fixed; // 16.16 fixed point
typedef A_Boolean PF_Boolean;
typedef double PF_FpLong;
typedef float PF_FpShort;
typedef void** PF_Handle;
typedef struct _PF_ProgressInfo* PF_ProgPtr; // opaque: the host's effect reference
typedef A_long PF_OutFlags;
typedef A_long PF_InFlags;
typedef A_long PF_ParamType;
typedef A_long PF_ParamFlags;
typedef A_long PF_ParamUIFlags;
typedef A_long PF_ChangeFlags;
typedef A_long PF_WorldFlags;
typedef A_long PF_Quality;
typedef A_long PF_Field;

// ---- command selectors ----------------------------------------------------------

enum {
    PF_Cmd_ABOUT = 0,
    PF_Cmd_GLOBAL_SETUP = 1,
    PF_Cmd_UNUSED_0 = 2,
    PF_Cmd_GLOBAL_SETDOWN = 3,
    PF_Cmd_PARAMS_SETUP = 4,
    PF_Cmd_SEQUENCE_SETUP = 5,
    PF_Cmd_SEQUENCE_RESETUP = 6,
    PF_Cmd_SEQUENCE_FLATTEN = 7,
    PF_Cmd_SEQUENCE_SETDOWN = 8,
    PF_Cmd_DO_DIALOG = 9,
    PF_Cmd_FRAME_SETUP = 10,
    PF_Cmd_RENDER = 11,
    PF_Cmd_FRAME_SETDOWN = 12,
    PF_Cmd_USER_CHANGED_PARAM = 13,
    PF_Cmd_UPDATE_PARAMS_UI = 14,
    PF_Cmd_EVENT = 15,
    PF_Cmd_GET_EXTERNAL_DEPENDENCIES = 16,
    PF_Cmd_COMPLETELY_GENERAL = 17,
    PF_Cmd_QUERY_DYNAMIC_FLAGS = 18,
    PF_Cmd_AUDIO_RENDER = 19,
    PF_Cmd_AUDIO_SETUP = 20,
    PF_Cmd_AUDIO_SETDOWN = 21,
    PF_Cmd_ARBITRARY_CALLBACK = 22,
    PF_Cmd_SMART_PRE_RENDER = 23,
    PF_Cmd_SMART_RENDER = 24,
};

// ---- error codes ----------------------------------------------------------------

enum {
    PF_Err_NONE = 0,
    PF_Err_OUT_OF_MEMORY = 4,
    PF_Err_INTERNAL_STRUCT_DAMAGED = 512,
    PF_Err_INVALID_INDEX = 513,
    PF_Err_UNRECOGNIZED_PARAM_TYPE = 514,
    PF_Err_INVALID_CALLBACK = 515,
    PF_Err_BAD_CALLBACK_PARAM = 516,
    // Sits among the error codes; it is what the abort callback reports when the user has stopped
    // the work.
    PF_Interrupt_CANCEL = 517,
    PF_Err_CANNOT_PARSE_KEYFRAME_TEXT = 518,
};

// ---- flags ---------------------------------------------------------------------------

enum {
    PF_OutFlag_NONE = 0,
    // Bit 5 is 32 and bit 8 is 256; the flags are meant to be or-ed into out_flags.
    PF_OutFlag_I_DO_DIALOG = 1L << 5,
    PF_OutFlag_DISPLAY_ERROR_MESSAGE = 1L << 8,
};

enum {
    // Negative, so it can never equal a real type, which starts at PF_Param_LAYER = 0.
    PF_Param_RESERVED = -1,
    PF_Param_LAYER = 0,
    PF_Param_SLIDER = 1,
    PF_Param_FIX_SLIDER = 2,
    PF_Param_ANGLE = 3,
    PF_Param_CHECKBOX = 4,
    PF_Param_COLOR = 5,
    PF_Param_POINT = 6,
    PF_Param_POPUP = 7,
    PF_Param_CUSTOM = 8,
    PF_Param_NO_DATA = 9,
    PF_Param_FLOAT_SLIDER = 10,
    PF_Param_ARBITRARY_DATA = 11,
    PF_Param_PATH = 12,
    PF_Param_GROUP_START = 13,
    PF_Param_GROUP_END = 14,
    PF_Param_BUTTON = 15,
};

enum {
    PF_PUI_NONE = 0,
    PF_PUI_TOPIC = 1L << 0,
    PF_PUI_CONTROL = 1L << 1,
    PF_PUI_STD_CONTROL_ONLY = 1L << 2,
    PF_PUI_NO_ECW_UI = 1L << 3,
    PF_PUI_ECW_SEPARATOR = 1L << 4,
    PF_PUI_DISABLED = 1L << 5,
    PF_PUI_DONT_ERASE_TOPIC = 1L << 6,
    PF_PUI_DONT_ERASE_CONTROL = 1L << 7,
    PF_PUI_RADIO_BUTTON = 1L << 8,
    PF_PUI_INVISIBLE = 1L << 9,
};

enum {
    PF_ParamFlag_RESERVED1 = 1L << 0,
    PF_ParamFlag_CANNOT_TIME_VARY = 1L << 1,
    PF_ParamFlag_CANNOT_INTERP = 1L << 2,
    PF_ParamFlag_RESERVED2 = 1L << 3,
    PF_ParamFlag_COLLAPSE_TWIRLY = 1L << 4,
    PF_ParamFlag_SUPERVISE = 1L << 6,
};

enum {
    PF_ChangeFlag_NONE = 0,
    PF_ChangeFlag_CHANGED_VALUE = 1L << 0,
    PF_ChangeFlag_RESERVED = 1L << 1,
    PF_ChangeFlag_SET_TO_VARY = 1L << 2,
    PF_ChangeFlag_SET_TO_CONSTANT = 1L << 3,
};

enum {
    // When set, every pixel is a PF_Pixel16 (8 bytes) instead of a PF_Pixel (4 bytes), and the
    // frame code fetches pixels with get_pixel_data16 instead of get_pixel_data8.
    PF_WorldFlag_DEEP = 1L << 0,
    PF_WorldFlag_WRITEABLE = 1L << 1,
};

enum { PF_MAX_EFFECT_MSG_LEN = 255, PF_MAX_EFFECT_PARAM_NAME_LEN = 31, PF_MAX_PARAM_DESCRIPTION_LEN = 31 };

enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };

// The version word: version (3 bits), subversion (4), fix level (4),
// stage (2) and build (9), from high to low.
constexpr A_u_long PF_VERSION(A_u_long vers, A_u_long subvers, A_u_long bugvers, A_u_long stage,
                              A_u_long build)
{
    // Each field is masked to its width before shifting, so an oversized value cannot spill into
    // its neighbour; for example PF_VERSION(1, 2, 3, 3, 4) is 524288 + 65536 + 6144 + 1536 + 4 =
    // 597508, and a version of 9 is kept as 9 & 7 = 1.
    return ((vers & 0x7u) << 19) | ((subvers & 0xFu) << 15) | ((bugvers & 0xFu) << 11) |
           ((stage & 0x3u) << 9) | (build & 0x1FFu);
}

// ---- values -------------------------------------------------------------------------

struct PF_SpecVersion {
    A_short major;
    A_short minor;
};

struct PF_RationalScale {
    A_long num;
    // Unsigned, unlike num; the frame code casts it to int32_t when it copies the scale into its
    // request header.
    A_u_long den;
};

struct PF_Point {
    A_long h, v;
};

struct PF_Rect {
    A_long left, top, right, bottom;
};

struct PF_Pixel {
    // Alpha comes first, so the bytes of a pixel are already in the bridge's alpha, red, green,
    // blue order and rows are copied without reordering.
    A_u_char alpha, red, green, blue;
};
typedef PF_Pixel PF_Pixel8;
struct PF_Pixel16 {
    // Same channel order as PF_Pixel, two bytes per channel.
    uint16_t alpha, red, green, blue;
};
typedef void* PF_PixelPtr;

// An image: row-major pixels with `rowbytes` between row starts.
struct PF_LayerDef {
    void* reserved0;
    void* reserved1;
    PF_WorldFlags world_flags;
    PF_PixelPtr data;
    // Can be larger than width times the pixel size when rows are padded; the frame code then
    // copies row by row instead of in one block.
    A_long rowbytes;
    // Width and height are in pixels; the frame code rejects negative values before sizing
    // anything.
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    void* platform_ref;
    PF_RationalScale pix_aspect_ratio;
    A_long origin_x;
    A_long origin_y;
    A_long dephault;
};
typedef PF_LayerDef PF_EffectWorld;

// ---- parameter definitions -----------------------------------------------------------

struct PF_AngleDef {
    PF_Fixed value;
    PF_Fixed dephault;
    PF_Fixed valid_min, valid_max;
};

struct PF_CheckBoxDef {
    PF_ParamValue value;
    PF_Boolean dephault;
    A_char reserved;
    A_short reserved1;
    // A union of one member, kept so the label is reached as u.nameptr.
    union {
        const A_char* nameptr;
    } u;
};

struct PF_ColorDef {
    PF_Pixel value;
    PF_Pixel dephault;
};

struct PF_PopupDef {
    PF_ParamValue value;
    A_short num_choices;
    A_short dephault;
    union {
        const A_char* namesptr; // choices separated by '|'
    } u;
};

struct PF_FloatSliderDef {
    PF_FpLong value;
    PF_FpLong phase;
    A_char value_desc[PF_MAX_PARAM_DESCRIPTION_LEN + 1];
    PF_FpShort valid_min, valid_max;
    PF_FpShort slider_min, slider_max;
    PF_FpShort dephault;
    A_short precision;
    A_short display_flags;
    A_long fs_flags;
    PF_FpShort curve_tolerance;
    PF_Boolean useExponent;
    PF_FpShort exponent;
};

struct PF_ButtonDef {
    PF_ParamValue value;
    union {
        const A_char* namesptr; // the button's label
    } u;
};

// Holds one definition at a time; which member is valid is decided by the enclosing PF_ParamDef's
// param_type, and reading another member gives meaningless bytes.
union PF_ParamDefUnion {
    PF_LayerDef ld;
    PF_AngleDef ad;
    PF_CheckBoxDef bd;
    PF_ColorDef cd;
    PF_PopupDef pd;
    PF_FloatSliderDef fs_d;
    PF_ButtonDef button_d;
};

struct PF_ParamDef {
    union {
        A_long id;                   // while the parameter is added
        PF_ChangeFlags change_flags; // while a command runs
    } uu;
    PF_ParamUIFlags ui_flags;
    A_short ui_width;
    A_short ui_height;
    PF_ParamType param_type;
    A_char name[PF_MAX_EFFECT_PARAM_NAME_LEN + 1];
    PF_ParamFlags flags;
    A_long unused;
    // For the first parameter the frame code reads u.ld as the input layer.
    PF_ParamDefUnion u;
};
typedef PF_ParamDef* PF_ParamDefPtr;
// An array of pointers, one per parameter; entry 0 is the input layer.
typedef PF_ParamDef** PF_ParamList;

// ---- host callbacks ------------------------------------------------------------------

struct PF_InteractCallbacks {
    PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                             A_long time_step, A_u_long time_scale, PF_ParamDef* param);
    PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
    PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def);
    // PF_Interrupt_CANCEL when the user has stopped the work.
    PF_Err (*abort)(PF_ProgPtr effect_ref);
    PF_Err (*progress)(PF_ProgPtr effect_ref, A_long current, A_long total);
};

// The graphics utilities; of their many members only the pixel accessors.
struct _PF_UtilCallbacks {
    // A nonzero return is treated as failure by the frame code, which passes nullptr as pixelsP0
    // and reads the address from pixPP.
    PF_Err (*get_pixel_data8)(PF_EffectWorld* worldP, PF_PixelPtr pixelsP0, PF_Pixel8** pixPP);
    PF_Err (*get_pixel_data16)(PF_EffectWorld* worldP, PF_PixelPtr pixelsP0, PF_Pixel16** pixPP);
};
typedef struct _PF_UtilCallbacks PF_UtilCallbacks;

struct SPBasicSuite;

// ---- the command blocks ------------------------------------------------------------------

struct PF_InData {
    PF_InteractCallbacks inter;
    // A pointer that may be null; the frame code checks it and the accessor it needs before any
    // call.
    PF_UtilCallbacks* utils;
    PF_ProgPtr effect_ref;
    PF_Quality quality;
    PF_SpecVersion version; // of the interface the host speaks
    A_long serial_num;
    A_long appl_id;         // four-character code of the host application
    // Counts every parameter including the input layer at index 0.
    A_long num_params;
    A_long reserved;
    A_long what_cpu;
    A_long what_fpu;
    A_long current_time;
    A_long time_step;
    A_long total_time;
    A_long local_time_step;
    A_u_long time_scale;
    PF_Field field;
    PF_Fixed shutter_angle;
    A_long width;
    A_long height;
    PF_Rect extent_hint;
    A_long output_origin_x;
    A_long output_origin_y;
    // Each scale is a fraction num/den; the frame code forwards numerator and denominator
    // unchanged in its header.
    PF_RationalScale downsample_x;
    PF_RationalScale downsample_y;
    PF_RationalScale pixel_aspect_ratio;
    PF_InFlags in_flags;
    PF_Handle global_data;
    PF_Handle sequence_data;
    PF_Handle frame_data;
    A_long start_sampL;
    A_long dur_sampL;
    A_long total_sampL;
    SPBasicSuite* pica_basicP;
    A_long pre_effect_source_origin_x;
    A_long pre_effect_source_origin_y;
    PF_Fixed shutter_phase;
};

struct PF_OutData {
    A_u_long my_version;
    A_char name[32];
    PF_Handle global_data;
    A_long num_params;
    PF_Handle sequence_data;
    A_long flat_sdata_size;
    PF_Handle frame_data;
    A_long width;
    A_long height;
    PF_Point origin;
    PF_OutFlags out_flags;
    // 256 bytes, which holds at most 255 characters plus the terminator.
    A_char return_msg[PF_MAX_EFFECT_MSG_LEN + 1];
    A_long start_sampL;
    A_long dur_sampL;
    A_long out_flags2;
};

// The extra argument of PF_Cmd_USER_CHANGED_PARAM.
struct PF_UserChangedParamExtra {
    PF_ParamIndex param_index;
};

// The plug-in's entry point, exported as "EntryPointFunc".
typedef PF_Err (*PF_EntryPointFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                    PF_ParamDef* params[], PF_LayerDef* output, void* extra);

} // extern "C"

// A four-character code as the host packs it: the first character in the
// most significant byte.
constexpr A_long fourCharCode(const char (&code)[5])
{
    // Each character is first taken as unsigned char, so a byte of 0x80 or more is not
    // sign-extended over the higher bytes; for example fourCharCode("ABCD") is 0x41424344, and the
    // fifth array element, the terminator, is ignored.
    return static_cast<A_long>((static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
                               static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}
