#pragma once
// The effect's parameters come from the filter application's description:
// one record per described parameter (params_def), the clips and host
// parameters defined from them at describe-in-context, and the flags a new
// instance starts with.

#include "plugins/ofx/ofx_api.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Norvo::OFX {

// The description's "type" texts as numbers (s_type).
enum ParamKind : int {
    KindUnknown = 0,
    KindAngle = 1,
    KindSlider = 2,
    KindButton = 3,
    KindStartGroup = 4,
    KindEndGroup = 5,
    KindCheckbox = 6,
    KindCombobox = 7,
    KindColor = 8,
};
// Angle, slider, checkbox, combobox and color: the kinds that carry a value.
bool isValueKind(int kind);

// A value of one of the kinds, tagged.
struct TaggedValue {
    enum Tag : int { None = 0, Bool = 1, Int = 2, Colour = 3, Double = 4 };
    int tag = None;
    bool b = false;
    int i = 0;
    uint32_t colour = 0; // 0xAARRGGBB
    double d = 0;
};

struct ParamDef {
    std::string name;
    std::string ofxName; // "P_<id>"
    int s_type = KindUnknown;
    TaggedValue def;     // a combobox's default counts from 0 (-1: none given)
    double min = 0;
    double max = 100;
    std::string caption;
    std::string values;  // '|'-separated choice texts
    int id = -1;
    bool supervise = false;
    bool hidden = false;
    bool disabled = false;
};
using ParamDefs = std::map<int, ParamDef>;

// params_def: empty until a description has been received; once filled it
// never changes, so a reader may keep the pointer.
std::shared_ptr<const ParamDefs> paramDefs();
// The records of a description text, by id (a later entry of an id already
// seen overwrites it).
ParamDefs parseParamDefs(std::string_view description);

// The choice texts of a values text, split at every '|' (empty pieces kept).
std::vector<std::string> choiceOptions(const std::string& values);
// A packed colour's channels as three doubles 0..1 (red, green, blue).
void colourToRgb(uint32_t colour, double rgb[3]);
// Three doubles 0..1 packed with alpha 255; out-of-range and NaN channels
// are clamped first.
uint32_t rgbToColour(double r, double g, double b);

// "OfxImageEffectActionDescribeInContext": clips, then the host parameters
// from the description (asked for once, over a live connection only).
OfxStatus describeInContext(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs);
// "OfxActionCreateInstance": thread safety and the records' enabled flags.
OfxStatus create_instance(OfxImageEffectHandle effect);

} // namespace Norvo::OFX
