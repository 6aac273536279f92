#pragma once
// A ModernStyle spy installed as the application style, drawing with the
// colour-coded fixture palettes, at a chosen scale; solid icons and the
// colour codes it should paint.

#include "gui/modern/modern_style.h"
#include "tests/gui/harness/canvas.h"
#include "tests/gui/harness/fixture_colours.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/style_spy.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleOption>

namespace Norvo::GuiTest {

class ModernTest : public StyleTest {
public:
    using Spy = StyleSpy<Style::ModernStyle>;

    Spy* installModern(double scale = 1.0)
    {
        auto* spy = installNew<Spy>();
        spy->fixturePalettes = true;
        spy->setScale(scale);
        return spy;
    }

    // An icon of one square picture in a single colour.
    static QIcon solidIcon(const QColor& colour, int side = 16)
    {
        QPixmap picture(side, side);
        picture.fill(colour);
        return QIcon(picture);
    }

    static QRgb ext(Style::ExtendedRole role) { return extendedCode(role); }
    static QRgb active(QPalette::ColorRole role) { return standardCode(QPalette::Active, role); }
};

} // namespace Norvo::GuiTest
