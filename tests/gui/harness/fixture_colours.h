#pragma once
// Colour codes of the test fixtures, so that one probe tells which variant a
// style chose.
//
// Fixture palettes: standard role r of colour group g is
//   (16 + 8 r, 32 + 64 g, 200);  extended role n is (n, 240, 17).
// Fixture pictures of the style folders (":/Styles/<style>/fixture/...",
// compiled into every GUI test) are squares in their folder's colour.

#include "gui/palette.h"

#include <QPalette>
#include <QRect>
#include <QRgb>
#include <QString>
#include <QStyle>
#include <QStyleOption>

namespace Norvo::GuiTest {

QRgb standardCode(QPalette::ColorGroup group, QPalette::ColorRole role);
QRgb extendedCode(int role);
inline QRgb extendedCode(Style::ExtendedRole role) { return extendedCode(static_cast<int>(role)); }

// Every standard role of the three groups, in its colour code.
QPalette fixturePalette();
// Every extended role but None, in its colour code.
Style::ExtendedColorTable fixtureExtendedTable();

// An option of type O on the rectangle, with the fixture palette.
template <typename O>
O optionOn(const QRect& rect, QStyle::State state = QStyle::State_Enabled)
{
    O option;
    option.rect = rect;
    option.state = state;
    option.palette = fixturePalette();
    return option;
}

// A checked, checkable sub-menu item "Open" with the shortcut "Ctrl+O", an
// icon column of 20 pixels and a shortcut column of 30.
inline QStyleOptionMenuItem checkedSubMenuItem(const QRect& rect, QStyle::State state)
{
    auto item = optionOn<QStyleOptionMenuItem>(rect, state);
    item.menuItemType = QStyleOptionMenuItem::SubMenu;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    item.checked = true;
    item.text = QStringLiteral("Open\tCtrl+O");
    item.maxIconWidth = 20;
    item.tabWidth = 30;
    return item;
}

// The role a colour codes, or -1 when it codes none.
int extendedRoleOfCode(QRgb colour);
int standardRoleOfCode(QRgb colour);

// The colour of a style folder's fixture pictures.
QRgb folderColour(const QString& styleName);

// Solid squares written as picture files, for icon and picture tests that
// name files by absolute path.
void writeSvgSquare(const QString& path, QRgb colour, int side = 8);
void writePngSquare(const QString& path, QRgb colour, int side = 8);

// The colour in the middle of a pixmap.
QRgb centreColour(const QPixmap& pixmap);

} // namespace Norvo::GuiTest
