#pragma once
// What the tests of the classic family's look share: the look installed as
// a spy with the colour-coded fixture palettes, at a chosen scale, the
// colour codes it should paint.

#include "gui/norvo_style.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/style_spy.h"

#include <QStyleOption>

namespace Norvo::GuiTest {

using Spy = StyleSpy<Style::NorvoStyle>;

class NorvoTest : public StyleTest {
protected:
    void SetUp() override;
    // Installs a new spy with the fixture palettes at the scale.
    Spy* look(double scale = 1.0);

    Spy* spy = nullptr;
};

// The fixture colour of a standard role (Active unless a group is named)
// and of an extended role.
inline QRgb code(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return standardCode(group, role);
}
inline QRgb code(Style::ExtendedRole role) { return extendedCode(role); }

// a's channels mixed as (a * p + b * (100 - p)) / 100, a's alpha.
QRgb mix(QRgb a, QRgb b, int percent);
QRgb lighter(QRgb colour, int factor);
QRgb darker(QRgb colour, int factor);

} // namespace Norvo::GuiTest
