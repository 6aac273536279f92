/*
 * Describes the classic style's parameters: the preset combobox (id 27), then groups of
 * checkboxes, sliders and an angle (ids 1 to 26). Id 20 is a Reserved row that describeParams
 * skips. classicParams builds one shared ParamSet from the table, the value slots, the preset
 * write order, the fill and equality functions and the built-in preset resource. The vrpc_
 * handlers forward the host's requests to that set, in the same way as the artistic style.
 */
#include "app/classic/classic_params.h"

#include <QCoreApplication>

// Resource initialisers live in the global namespace.
static void initClassicPresetResource() { Q_INIT_RESOURCE(classic_presets); }

namespace Norvo::Classic {

namespace {

using Params::ParamKind;
using Params::ParamSpec;
using K = ParamKind;

// The preset choice, then ids 1 to 26; id 20 is a reserved row that is
// never published.
// clang-format off
const ParamSpec kRows[] = {
    {27, K::Combobox,   QT_TRANSLATE_NOOP("Preset", "Preset"),                0,   0,  2},
    {1,  K::StartGroup, QT_TRANSLATE_NOOP("Classic", "Blur"),                 0,   0,  0},
    {2,  K::Checkbox,   QT_TRANSLATE_NOOP("Classic", "Pre-Blur Image"),       0,   0,  1},
    {3,  K::Slider,     QT_TRANSLATE_NOOP("Classic", "Radius"),               1,  10,  4},
    {4,  K::Slider,     QT_TRANSLATE_NOOP("Classic", "Sigma"),                1,  10,  3},
    {5,  K::EndGroup,   nullptr,                                              0,   0,  0},
    {6,  K::StartGroup, QT_TRANSLATE_NOOP("Classic", "General"),              0,   0,  0},
    {7,  K::Angle,      QT_TRANSLATE_NOOP("Classic", "Direction of Hatching"), 0, 360, 45},
    {8,  K::Slider,     QT_TRANSLATE_NOOP("Classic", "Lightness"),            0, 100,  7},
    {9,  K::Slider,     QT_TRANSLATE_NOOP("Classic", "Edges Accuracy"),       0, 100, 30},
    {10, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Edges Thickness"),      0, 100,  7},
    {11, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Max Stroke Length"),    0, 100, 40},
    {12, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Stroke Darkness"),      0, 100, 17},
    {13, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Stroke Region"),        1,  50, 20},
    {14, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Number"),               0, 100, 30},
    {15, K::Checkbox,   QT_TRANSLATE_NOOP("Classic", "Colored"),              0,   0,  0},
    {16, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Saturation"),           0, 100, 10},
    {17, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Grade"),                0, 100, 80},
    {18, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Simplicity"),           0, 100,  0},
    {19, K::EndGroup,   nullptr,                                              0,   0,  0},
    {20, K::Reserved,   QT_TRANSLATE_NOOP("Classic", "Posterize Time"),       0, 100,  0},
    {21, K::StartGroup, QT_TRANSLATE_NOOP("Classic", "PostProcessing Group"), 0,   0,  0},
    {22, K::Checkbox,   QT_TRANSLATE_NOOP("Classic", "PostProcessing"),       0,   0,  1},
    {23, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Post-Blur"),            5,  50, 21},
    {24, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Post-Noise"),           0,  50, 11},
    {25, K::Slider,     QT_TRANSLATE_NOOP("Classic", "Post-Contrast"),        0, 100, 10},
    {26, K::EndGroup,   nullptr,                                              0,   0,  0},
};
// clang-format on

const Params::ParamTable kTable{"Classic", kPresetParamId, kRows, std::size(kRows)};

} // namespace

// Built on the first call and shared by every handler. The write order follows the slot table's
// order exactly. It leaves out the group rows, the preset id 27 and the reserved id 20, which has
// no member to write.
const Params::ParamSet<ClassicParamValues>& classicParams()
{
    // A preset choice beyond the list counts as a change of a plain
    // parameter: the values select the preset they match, or "Custom".
    static const Params::ParamSet<ClassicParamValues> set({
        &kTable,
        classicSlots(),
        {18, 7, 8, 10, 9, 11, 12, 13, 15, 16, 14, 17, 2, 3, 4, 22, 23, 24, 25},
        &fillParamValues,
        &sameParams,
        Params::ChoiceBeyondList::MatchTheValues,
        ":/presets/builtin.classic",
        &initClassicPresetResource,
    });
    return set;
}

// These are the defaults that renderValues copies before it fills a record from a values text.
const ClassicParamValues& classicDefaults() { return classicParams().defaults(); }

// Sends the description, which includes the preset items read on the first use of the set.
void vrpc_params_setup(uint64_t waiter) { classicParams().sendDescription(waiter); }

std::string vrpc_param_changed(int id, std::string_view values, int sizeClass)
{
    // The change is matched against the preset list, which is read on the first use.
    return classicParams().paramChanged(id, values, sizeClass);
}

// The values text goes to Params::noChanges unchanged.
std::string vrpc_update_ui(std::string_view values) { return Params::noChanges(values); }

} // namespace Norvo::Classic
