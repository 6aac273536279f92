// Both parameter sets: the description (the wire contract with the
// plug-ins, compared whole against its golden text), the names and ranges
// of the rows, and the values record (its defaults, reading a values text,
// bounding it for a render, reading a preset's value texts, comparing
// records).

#include "app/params/value_bounds.h"
#include "param_sets.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Norvo::Test {
namespace {

template <class Set>
class ParamSetDescription : public ::testing::Test {};
TYPED_TEST_SUITE(ParamSetDescription, BothSets, SetName);

TYPED_TEST(ParamSetDescription, MatchesGoldenTextRowByRow)
{
    const std::string golden = readFile(TypeParam::kGolden);
    ASSERT_FALSE(golden.empty());
    const std::string description = TypeParam::params().description();
    EXPECT_EQ(description, golden);

    // The rows: the preset choice first; a reserved row is never published.
    std::vector<int> ids;
    for (const auto& [key, row] : VRPC::deserialize(description))
        ids.push_back(std::stoi(row.template get<std::string>("id")));
    EXPECT_EQ(ids, TypeParam::publishedIds());
}

TYPED_TEST(ParamSetDescription, RangesAndNames)
{
    const auto& set = TypeParam::params();
    for (const RangeCase& c : TypeParam::rangeCases()) {
        SCOPED_TRACE(c.id);
        const Params::ParamRangeRow r = set.paramRange(c.id);
        EXPECT_EQ(r.sliderMin, c.range.sliderMin);
        EXPECT_EQ(r.sliderMax, c.range.sliderMax);
        EXPECT_EQ(r.def, c.range.def);
        if (c.name) {
            EXPECT_EQ(set.paramName(c.id), QString(c.name));
            EXPECT_EQ(set.paramLabelUtf8(c.id), c.name);
        } else {
            EXPECT_TRUE(set.paramName(c.id).isNull());
            EXPECT_EQ(set.paramLabelUtf8(c.id), "");
        }
    }
}

// Tags every translation with its context, so the test sees which context
// each name was looked up in.
class ContextTagger : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QString::fromUtf8(context) + ":" + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

TYPED_TEST(ParamSetDescription, NamesAreTranslatedInTheirContexts)
{
    int argc = 1;
    char name[] = "param_sets_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ContextTagger tagger;
    ASSERT_TRUE(QCoreApplication::installTranslator(&tagger));

    for (const NameCase& c : TypeParam::translatedNames()) {
        SCOPED_TRACE(c.id);
        if (c.translated) {
            EXPECT_EQ(TypeParam::params().paramName(c.id), c.translated);
        } else {
            EXPECT_TRUE(TypeParam::params().paramName(c.id).isNull());
        }
    }
    EXPECT_EQ(Params::customItemName(), "Preset:Custom");
    EXPECT_EQ(Params::defaultPresetName(), "Preset:Default");

    QCoreApplication::removeTranslator(&tagger);
}

// The value of `id` in a values tree (its first entry's), or "".
std::string valueOf(const VRPC::ParamTree& values, int id)
{
    for (const auto& [key, entry] : values)
        if (entry.get_optional<int>("id") == id)
            return entry.get<std::string>("value", "");
    return "";
}

template <class Set>
class ParamSetValues : public ::testing::Test {
protected:
    using Values = typename Set::Values;

    // The record's four-byte slots as ints, a bool's padding left out.
    static std::vector<int32_t> recordSlots(const Values& values)
    {
        unsigned char bytes[sizeof(Values)];
        std::memcpy(bytes, &values, sizeof bytes);
        std::vector<int32_t> words(sizeof(Values) / 4);
        for (std::size_t slot = 0; slot < words.size(); ++slot)
            std::memcpy(&words[slot], bytes + 4 * slot, 4);
        for (std::size_t slot : Set::boolSlots())
            words[slot] = bytes[4 * slot]; // a bool: its padding holds no value
        return words;
    }

    static int32_t slotValue(const Values& values, int id) { return Params::slotValue(values, slotOf<Set>(id)); }
};
TYPED_TEST_SUITE(ParamSetValues, BothSets, SetName);

TYPED_TEST(ParamSetValues, RecordHoldsTheDefaultsOfTheTable)
{
    const std::vector<int32_t> expected = TypeParam::recordDefaults();
    ASSERT_EQ(expected.size() * 4, sizeof(typename TypeParam::Values));
    const std::vector<int32_t> words = this->recordSlots(TypeParam::params().defaults());
    for (std::size_t slot = 0; slot < expected.size(); ++slot)
        EXPECT_EQ(words[slot], expected[slot]) << "slot " << slot + 1;
}

// Every slot belongs to an editable row of its kind and holds that row's
// default; every editable row has a slot, no other row has one.
TYPED_TEST(ParamSetValues, SlotsMatchTheDescriptionTable)
{
    const auto& set = TypeParam::params();
    const Params::ParamTable& table = set.table();
    for (const auto& slot : set.slotTable()) {
        SCOPED_TRACE(slot.id);
        const Params::ParamSpec* row = table.find(slot.id);
        ASSERT_NE(row, nullptr);
        if (slot.flag) {
            EXPECT_EQ(row->kind, Params::ParamKind::Checkbox);
            EXPECT_EQ(set.defaults().*slot.flag, row->def != 0.0f);
        } else {
            EXPECT_TRUE(row->kind == Params::ParamKind::Slider || row->kind == Params::ParamKind::Angle);
            EXPECT_EQ(set.defaults().*slot.number, int32_t(row->def));
        }
    }
    for (std::size_t i = 0; i < table.rowCount; ++i) {
        const Params::ParamSpec& row = table.rows[i];
        const bool editable = row.kind == Params::ParamKind::Checkbox || row.kind == Params::ParamKind::Slider
                              || row.kind == Params::ParamKind::Angle;
        EXPECT_EQ(Params::findSlot(set.slotTable(), row.id) != nullptr, editable) << row.id;
    }
    EXPECT_EQ(set.slotTable().size(), TypeParam::readingOrder().size());
}

TYPED_TEST(ParamSetValues, ReadsEachValueAsItsSlotsType)
{
    for (const FillCase& c : TypeParam::fillCases()) {
        SCOPED_TRACE(c.label);
        BridgeLogCapture log;
        typename TypeParam::Values values = TypeParam::params().defaults();
        TypeParam::fill(values, VRPC::deserialize(c.text));
        EXPECT_EQ(this->slotValue(values, c.slotId), c.expected);
        if (c.warning) {
            EXPECT_NE(log.text().find(std::string("[S]: ") + c.warning), std::string::npos) << log.text();
        }
    }
}

// An empty text: every slot reads 0 or false, with one warning per
// parameter in the reading order.
TYPED_TEST(ParamSetValues, AnEmptyTextZeroesEverySlotInTheReadingOrder)
{
    BridgeLogCapture log;
    typename TypeParam::Values values = TypeParam::params().defaults();
    TypeParam::fill(values, VRPC::ParamTree());
    EXPECT_TRUE(TypeParam::same(values, typename TypeParam::Values{}));
    const std::string text = log.text();
    std::size_t at = 0;
    for (int id : TypeParam::readingOrder()) {
        const bool flag = slotOf<TypeParam>(id).flag != nullptr;
        const std::string line = std::string(flag ? "getBoolValue()" : "getValue()") + " -- not found id "
                                 + std::to_string(id) + "\n";
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << text;
        at = found + line.size();
    }
}

// What a render reads: every number of a slider or an angle within the
// range of its row (the set's own ranges and defaults).
TYPED_TEST(ParamSetValues, RenderValuesBringEveryNumberIntoItsRowsRange)
{
    const auto& set = TypeParam::params();
    for (const BoundCase& c : TypeParam::boundCases()) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        const VRPC::ParamTree usable = Params::usableValues(set.table(), VRPC::deserialize(oneValue(c.id, c.text)));
        const std::string value = valueOf(usable, c.id);
        if (c.kept) {
            EXPECT_EQ(value, c.text);
        } else {
            EXPECT_NE(value, c.text);
        }
        if (c.slotId) {
            EXPECT_EQ(this->slotValue(set.renderValues(oneValue(c.id, c.text)), c.slotId), c.expected);
        }
    }
}

// What a render cannot read takes its row's default, whatever the row's
// kind: a parameter missing from the text (with a warning line), one
// without a value, and one whose value is no number (nor a truth value, for
// a checkbox). A text without parameters draws with the defaults.
TYPED_TEST(ParamSetValues, RenderValuesTakeTheDefaultForWhatTheyCannotRead)
{
    const auto& set = TypeParam::params();
    {
        BridgeLogCapture log;
        EXPECT_TRUE(TypeParam::same(set.renderValues(""), set.defaults()));
        for (int id : TypeParam::readingOrder())
            EXPECT_NE(log.text().find("usableValues() : parameter " + std::to_string(id) + " missing, taken as "),
                      std::string::npos)
                << id;
    }
    for (const auto& slot : set.slotTable()) {
        const std::string id = std::to_string(slot.id);
        for (const std::string& text : {"param\n{\n    id " + id + "\n}\n", oneValue(slot.id, "abc"),
                                        oneValue(slot.id, "nan"), oneValue(slot.id, "2x"), oneValue(slot.id, "\"\"")}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(this->slotValue(set.renderValues(text), slot.id), Params::slotValue(set.defaults(), slot));
            EXPECT_TRUE(TypeParam::same(set.renderValues(text), set.defaults()));
        }
    }
}

// Each case starts from the defaults with every checkbox on, so a checkbox
// written false shows.
TYPED_TEST(ParamSetValues, ReadsPresetTexts)
{
    const auto& set = TypeParam::params();
    typename TypeParam::Values start = set.defaults();
    for (const auto& slot : set.slotTable())
        if (slot.flag)
            start.*slot.flag = true;
    for (const PresetTextCase& c : TypeParam::presetTextCases()) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        typename TypeParam::Values values = start;
        EXPECT_EQ(TypeParam::setFromPresetText(values, c.id, c.text), c.known);
        if (c.known) {
            EXPECT_EQ(this->slotValue(values, c.id), c.expected);
        } else {
            EXPECT_TRUE(TypeParam::same(values, start)) << "nothing changed";
        }
    }
}

TYPED_TEST(ParamSetValues, SameComparesEverySlotAndNoPadding)
{
    using Values = typename TypeParam::Values;
    const Values base = TypeParam::params().defaults();
    unsigned char bytes[sizeof(Values)];
    // Changing the first byte of any slot breaks equality (a bool slot flips
    // between false and true).
    for (std::size_t slot = 0; slot < sizeof(Values) / 4; ++slot) {
        SCOPED_TRACE(slot);
        std::memcpy(bytes, &base, sizeof bytes);
        bytes[slot * 4] ^= 1;
        Values changed = base;
        std::memcpy(&changed, bytes, sizeof bytes);
        EXPECT_FALSE(TypeParam::same(base, changed));
    }
    // The three bytes after a bool are padding: what they hold is no value.
    std::memcpy(bytes, &base, sizeof bytes);
    for (std::size_t slot : TypeParam::boolSlots())
        std::memset(bytes + slot * 4 + 1, 0xA5, 3);
    Values padded = base;
    std::memcpy(&padded, bytes, sizeof bytes);
    EXPECT_TRUE(TypeParam::same(base, padded));
}

} // namespace
} // namespace Norvo::Test
