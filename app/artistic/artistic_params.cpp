/*
 * Describes the artistic style's parameters as rows, with the preset combobox (id 31) first and
 * then groups of checkboxes, sliders and one angle (ids 1 to 30), and builds one shared ParamSet
 * from them. Each row gives an id, a kind, a translatable name, a minimum, a maximum and a
 * default. artisticParams joins the table with the value slots, the preset write order, the fill
 * and equality functions and the built-in preset resource. The three vrpc_ handlers forward the
 * host's requests to that set.
 */
#include "app/artistic/artistic_params.h"

#include <QCoreApplication>

// Resource initialisers live in the global namespace.
static void initArtisticPresetResource() { Q_INIT_RESOURCE(artistic_presets); }

namespace Norvo::Artistic {

namespace {

using Params::ParamKind;
using Params::ParamSpec;
using K = ParamKind;

// The preset choice, then ids 1 to 30.
// clang-format off
const ParamSpec kRows[] = {
    {31, K::Combobox,   QT_TRANSLATE_NOOP("Preset", "Preset"),                 0,   0,  2},
    {1,  K::StartGroup, QT_TRANSLATE_NOOP("Artistic", "Blur"),                 0,   0,  0},
    {2,  K::Checkbox,   QT_TRANSLATE_NOOP("Artistic", "Pre-Blur Image"),       0,   0,  1},
    {3,  K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Radius"),               1,  10,  3},
    {4,  K::EndGroup,   nullptr,                                               0,   0,  0},
    {5,  K::StartGroup, QT_TRANSLATE_NOOP("Artistic", "General"),              0,   0,  0},
    {6,  K::Checkbox,   QT_TRANSLATE_NOOP("Artistic", "Black & White"),        0,   0,  0},
    {7,  K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Simplicity"),           0, 100, 50},
    {8,  K::EndGroup,   nullptr,                                               0,   0,  0},
    {9,  K::StartGroup, QT_TRANSLATE_NOOP("Artistic", "Strokes"),              0,   0,  0},
    {10, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Number of Strokes"),    0, 100, 50},
    {11, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Max Stroke Lenght"),    0, 150, 100},
    {12, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Stroke Width"),         0, 100, 50},
    {13, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Stroke Lightness"),     0, 100, 60},
    {14, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Accuracy"),             0, 100, 70},
    {15, K::Angle,      QT_TRANSLATE_NOOP("Artistic", "Angle"),                0, 360, 45},
    {16, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Grade"),                0, 100, 90},
    {17, K::EndGroup,   nullptr,                                               0,   0,  0},
    {18, K::StartGroup, QT_TRANSLATE_NOOP("Artistic", "Edges"),                0,   0,  0},
    {19, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Edge Strokes"),         0, 100, 13},
    {20, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Edge Width"),           0, 100, 60},
    {21, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Edge Accuracy"),        0, 100, 50},
    {22, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Edge Ligthness"),       0, 100, 70},
    {23, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Edge Level"),           0, 100, 10},
    {24, K::EndGroup,   nullptr,                                               0,   0,  0},
    {25, K::StartGroup, QT_TRANSLATE_NOOP("Artistic", "PostProcessing Group"), 0,   0,  0},
    {26, K::Checkbox,   QT_TRANSLATE_NOOP("Artistic", "PostProcessing"),       0,   0,  1},
    {27, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Post-Blur"),            5,  50, 40},
    {28, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Post-Noise"),           0,  50, 16},
    {29, K::Slider,     QT_TRANSLATE_NOOP("Artistic", "Post-Contrast"),        0, 100, 15},
    {30, K::EndGroup,   nullptr,                                               0,   0,  0},
};
// clang-format on

const Params::ParamTable kTable{"Artistic", kPresetParamId, kRows, std::size(kRows)};

} // namespace

// The set is built on the first call and every later call returns the same object, so the
// description, the render values and the preset logic all read one table and one preset list.
const Params::ParamSet<ArtisticParamValues>& artisticParams()
{
    // The id list is the order a chosen preset writes parameters in. It holds the same twenty ids
    // as the slot table and leaves out the group rows and the preset id 31. AnswerNothing picks
    // this set's handling of a preset choice beyond the list, where the classic set uses
    // MatchTheValues.
    static const Params::ParamSet<ArtisticParamValues> set({
        &kTable,
        artisticSlots(),
        {2, 3, 6, 7, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 26, 27, 28, 29},
        &fillParamValues,
        &sameParams,
        Params::ChoiceBeyondList::AnswerNothing,
        ":/presets/builtin.artistic",
        &initArtisticPresetResource,
    });
    return set;
}

// Forwards to the shared set, so these defaults are the ones renderValues starts from.
const ArtisticParamValues& artisticDefaults() { return artisticParams().defaults(); }

// Builds the description text, which reads the preset list on its first use, and sends it
// asynchronously to the waiter.
void vrpc_params_setup(uint64_t waiter) { artisticParams().sendDescription(waiter); }

std::string vrpc_param_changed(int id, std::string_view values, int sizeClass)
{
    // The preset list is read before the change is answered, so a change can be matched against
    // the built-in presets.
    return artisticParams().paramChanged(id, values, sizeClass);
}

// The values text goes to Params::noChanges without any style-specific handling.
std::string vrpc_update_ui(std::string_view values) { return Params::noChanges(values); }

} // namespace Norvo::Artistic
