/*
 * Reads XML palette files into a standard QPalette and into a table of extended colours keyed by
 * role number. readColorElements walks the document and hands each color element to
 * applyStandardEntry or applyExtendedEntry. These change a copy that is returned only when the
 * whole document parses. loadPaletteFile adds opening the file and catching a wrong document type.
 * NorvoStyle loads each of its folder's two files on first request and keeps the result, and
 * extendedColor reads the current application style's table.
 */
#include "palette.h"

#include "gui/norvo_style.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QStringList>
#include <QVector>
#include <QXmlStreamReader>

#include <array>
#include <memory>
#include <stdexcept>

namespace Norvo::Style {
namespace {

// A name's position is its role number, so this list must keep the order of the extended roles.
// Palette files must spell each name exactly as it is written here.
constexpr std::array<const char*, extendedRoleCount> roleNames = {
    "None",
    "ToolButtonHighlight",
    "MenuItemHighlight",
    "Button1",
    "Button2",
    "Splitter1",
    "ChartPen",
    "ChartGrid",
    "Layers1",
    "Layers2",
    "Layers3",
    "ColorComponent1",
    "RangeGradientSlider1",
    "RangeGradientSlider2",
    "ColorWidget2Pen",
    "ColorPalette1",
    "ColorPalette2",
    "ColorPaletteDelimiter",
    "ColorPaletteInnerFrame",
    "ColorPaletteGradient0",
    "ColorPaletteGradient1",
    "ColorPaletteGradient2",
    "ColorBasketDark",
    "ColorBasketLight",
    "ColorBasketSelected",
    "ColorBasketNormal",
    "ColorButton1",
    "ColorButton2",
    "ColorButton3",
    "ColorButton4",
    "ColorButton5",
    "ComponentDark",
    "ComponentLight",
    "ViewportTilteScheme",
    "ZipViewUiBase",
    "ZipViewUiHighlight",
    "ZipViewUiText",
    "OverlayEdge",
    "OverlayTransparent",
    "SwatchesLine",
    "HintText",
    "HintBackground",
    "SepartingLines",
    "TabLineHighlight",
    "TabLineShadow",
    "TabShadow",
    "TabBorder",
    "WindowTitle",
    "WindowBorder",
    "RulersBackground",
    "RulersMarks",
    "RulersMouseMark",
    "NavigatorTicks",
    "RollupHeaderColor",
    "IndicatorArrowBase",
    "IndicatorArrowShadow",
    "IndicatorArrowHidhlight",
    "IndicatorArrowDisabled",
    "SliderFrame",
    "SliderArrow",
    "TopBarBackground",
    "ProgressBarBackground",
    "ProgressBarItem",
    "ShowCaseCheckedItem",
    "WindowBase",
    "WindowAlternateBase",
    "ViewportBackground",
    "DualSliderMiddleArea",
    "ViewportSplitterLine",
    "ViewportSplitterLineDisabled",
    "ActiveTabHeaderColor",
    "TabSelectedTextColor",
    "ButtonNormalColor",
    "ButtonHoveredColor",
    "ButtonClickedColor",
    "ButtonCheckedColor",
    "ButtonDisabledColor",
    "TooLButtonBorder",
    "RollupHeaderTextColor",
    "RollupTableInnerBorderColor",
    "DockingUnderTabTitleLineColor",
    "DockingWindowBorderColor",
    "DockingFilterFooterSeparatorColor",
    "SpinBoxBackgroundColor",
    "ScrollAreaDelimeter",
    "ShadowEffectColor",
    "ComboBoxFrameColor",
    "NavigatorImageFrameColor",
    "SliderHandleColor",
    "SliderLeftColor",
    "SpinBoxFrameColor",
    "RGBSliderHandleColor",
    "BrushPresetHoveredColor",
    "NewDockPresetClickedColor",
    "NewDockPresetHoveredColor",
    "NewDockPresetCheskedColor",
    "HistoryDefaultColor",
    "FileInfoDefaultColor",
    "FileInfoAlternativeColor",
    "BrushPresetUncheckedColor",
    "SliderHandleFrameColor",
    "ImageWindowCentralWidgetColor",
    "MenuAndComboboxSplittersColor",
    "FloatingDockFrameColor",
    "DoubleSliderHandsArea",
    "SliderDisableHandleFrameColor",
    "SliderDisableHandleColor",
    "PicturePresetComboBackSelectColor",
    "PicturePresetComboBackHoverColor",
    "PicturePresetComboFrameNormalColor",
    "PicturePresetComboFrameSelectColor",
    "NotificationsNewsItemBackgroundColor",
    "ProductModeHoveredColor",
    "ProductModeSelectedColor",
    "ProductModeActiveColor",
    "OnKeyBoardFocusColor",
    "HighLightDecorationColor",
    "ScrollSliderColor",
    "TabBackgroundColor",
    "TabRealBackgroundColor",
    "ToolBarBackground",
    "SpinBoxShadowColor",
    "ButtonHoveredFrame",
    "ButtonClickedFrame",
    "ToolButtonBG",
    "ComboboxNormalColor",
    "ComboboxHoveredColor",
    "ComboboxClickedColor",
    "SliderRightColor",
};

struct StandardRoleName {
    const char* name;
    QPalette::ColorRole role;
};

// Only these roles can be set from a file; any other role name makes its entry be skipped.
constexpr StandardRoleName standardRoles[] = {
    {"WindowText", QPalette::WindowText},
    {"Button", QPalette::Button},
    {"Light", QPalette::Light},
    {"Midlight", QPalette::Midlight},
    {"Dark", QPalette::Dark},
    {"Mid", QPalette::Mid},
    {"Text", QPalette::Text},
    {"BrightText", QPalette::BrightText},
    {"ButtonText", QPalette::ButtonText},
    {"Base", QPalette::Base},
    {"Window", QPalette::Window},
    {"Shadow", QPalette::Shadow},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"Link", QPalette::Link},
    {"LinkVisited", QPalette::LinkVisited},
    {"AlternateBase", QPalette::AlternateBase},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
};

// NoRole for a name that is not one of the roles above.
QPalette::ColorRole standardRoleByName(const QString& name)
{
    for (const auto& entry : standardRoles)
        if (name == QLatin1String(entry.name))
            return entry.role;
    return QPalette::NoRole;
}

// "r;g;b[;a]" as numbers; empty parts are skipped and text that is not a
// number reads as 0.
QVector<int> colourParts(const QStringRef& text)
{
    QVector<int> parts;
    for (const QStringRef& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        parts << part.toInt();
    return parts;
}

void checkDocumentType(const QXmlStreamReader& reader)
{
    // A document without a DTD passes. A DTD of another name throws; the two read functions let
    // the exception through and loadPaletteFile catches it and returns its default.
    if (reader.tokenType() == QXmlStreamReader::DTD && reader.dtdName() != QLatin1String("palette"))
        throw std::runtime_error("Type of document is not a palette");
}

// Runs the reader to the end of the document, handing every "color" element
// to `apply`. False on an XML error.
template <typename Apply>
bool readColorElements(QXmlStreamReader& reader, Apply apply)
{
    while (!reader.atEnd()) {
        reader.readNext();
        // An invalid token ends the walk at once, and the caller then discards every entry already
        // applied.
        if (reader.tokenType() == QXmlStreamReader::Invalid)
            return false;
        checkDocumentType(reader);
        if (reader.isStartElement() && reader.name() == QLatin1String("color"))
            apply(reader.attributes());
    }
    return !reader.hasError();
}

void applyStandardEntry(QPalette& palette, const QXmlStreamAttributes& attributes)
{
    // Names are trimmed and then matched case-sensitively.
    const QPalette::ColorRole role = standardRoleByName(attributes.value(QLatin1String("name")).trimmed().toString());
    if (role == QPalette::NoRole)
        return;
    constexpr std::pair<const char*, QPalette::ColorGroup> groups[] = {
        {"active", QPalette::Active}, {"inactive", QPalette::Inactive}, {"disabled", QPalette::Disabled}};
    QColor colours[3];
    for (int i = 0; i < 3; ++i) {
        // A missing attribute reads as an empty list, so it too drops the entry.
        const QVector<int> parts = colourParts(attributes.value(QLatin1String(groups[i].first)));
        // An entry needs all three colours of all three groups; a shorter
        // one is skipped whole rather than half applied.
        if (parts.size() != 3)
            return;
        // Alpha is always opaque here; a four-part value such as "90;90;90;128" has four parts and
        // drops the entry.
        colours[i].setRgb(parts[0], parts[1], parts[2], 255);
    }
    for (int i = 0; i < 3; ++i)
        palette.setBrush(groups[i].second, role, QBrush(colours[i]));
}

void applyExtendedEntry(ExtendedColorTable& table, const QXmlStreamAttributes& attributes)
{
    const int role = extendedRoleByName(attributes.value(QLatin1String("name")).trimmed().toString());
    // This rejects both an unknown name (-1) and "None" (0).
    if (role <= static_cast<int>(ExtendedRole::None))
        return;
    // Only the active value is read. Any count other than 3 or 4 keeps the role's earlier value,
    // and a later duplicate replaces it.
    const QVector<int> parts = colourParts(attributes.value(QLatin1String("active")));
    if (parts.size() == 3)
        table[role] = qRgba(parts[0], parts[1], parts[2], 255);
    else if (parts.size() == 4)
        table[role] = qRgba(parts[0], parts[1], parts[2], parts[3]);
}

template <typename Value, typename Read>
Value loadPaletteFile(const QString& path, Value value, Read read)
{
    QFile file(path);
    // A file that cannot be opened gives the default: a default-constructed palette or an empty
    // table, from the two loaders below.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Can not find standard palette file:" << path;
        return value;
    }
    QXmlStreamReader reader(&file);
    // XML errors do not throw; they come back from `read` as the unchanged start value.
    try {
        return read(reader, value);
    } catch (const std::exception&) {
        qDebug().noquote() << "Can not parse standard palette file:" << path;
        return value;
    }
}

} // namespace

const char* extendedRoleName(int role)
{
    // Negative and too-large roles give null.
    return role >= 0 && role < extendedRoleCount ? roleNames[role] : nullptr;
}

int extendedRoleByName(const QString& name)
{
    // The search is linear and gives -1 for a name that is not listed.
    for (int role = 0; role < extendedRoleCount; ++role)
        if (name == QLatin1String(roleNames[role]))
            return role;
    return -1;
}

QPalette readStandardPalette(QXmlStreamReader& reader, const QPalette& start)
{
    QPalette palette = start;
    if (!readColorElements(reader, [&](const QXmlStreamAttributes& a) { applyStandardEntry(palette, a); }))
        return start;
    return palette;
}

ExtendedColorTable readExtendedPalette(QXmlStreamReader& reader, const ExtendedColorTable& start)
{
    ExtendedColorTable table = start;
    if (!readColorElements(reader, [&](const QXmlStreamAttributes& a) { applyExtendedEntry(table, a); }))
        return start;
    return table;
}

QPalette loadStandardPaletteFile(const QString& path)
{
    return loadPaletteFile(path, QPalette(), readStandardPalette);
}

ExtendedColorTable loadExtendedPaletteFile(const QString& path)
{
    return loadPaletteFile(path, ExtendedColorTable(), readExtendedPalette);
}

QColor lookupExtendedColor(const ExtendedColorTable& table, int role, const QColor& fallback)
{
    const auto found = table.find(role);
    // Entries are stored as QRgb with alpha, so fromRgba keeps a four-part entry's transparency.
    return found == table.end() ? fallback : QColor::fromRgba(found->second);
}

QColor extendedColor(int role, const QColor& fallback)
{
    // qobject_cast matches only NorvoStyle and its subclasses. With any other application style,
    // NorvoOldStyle included, the fallback is returned.
    const auto* style = qobject_cast<const NorvoStyle*>(QApplication::style());
    if (!style)
        return fallback;
    return lookupExtendedColor(*style->extendedPalette(), role, fallback);
}

// Each file is read once per style object, on first use; a missing or bad
// file leaves the default for the style's life.
QPalette NorvoStyle::standardPalette() const
{
    // The mutable members let this const accessor fill the cache. resourcePath is read only on
    // this first call, so a later change of folder does not reload the palette.
    if (!standardPalette_)
        standardPalette_ = std::make_unique<QPalette>(loadStandardPaletteFile(resourcePath() + "Standard.palette"));
    return *standardPalette_;
}

const ExtendedColorTable* NorvoStyle::extendedPalette() const
{
    if (!extendedPalette_)
        extendedPalette_ =
            std::make_unique<ExtendedColorTable>(loadExtendedPaletteFile(resourcePath() + "Extended.palette"));
    // The table is owned by the style, so the pointer is valid only while the style object lives.
    return extendedPalette_.get();
}

} // namespace Norvo::Style
