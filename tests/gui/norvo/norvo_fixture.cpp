/*
 * Installs the look under test as a spy with the fixture palettes at a chosen scale, and gives
 * tests the colour arithmetic they use to predict painted pixels.
 */
#include "norvo_fixture.h"

#include <QColor>

namespace Norvo::GuiTest {

void NorvoTest::SetUp() { StyleTest::SetUp(); }

Spy* NorvoTest::look(double scale)
{
    spy = installNew<Spy>();
    spy->fixturePalettes = true;
    spy->setScale(scale);
    return spy;
}

QRgb mix(QRgb a, QRgb b, int percent)
{
    // Integer division truncates each channel: mixing 200 with 101 at 50 gives (10000 + 5050) /
    // 100 = 150.
    const auto channel = [percent](int x, int y) { return (x * percent + y * (100 - percent)) / 100; };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)), qAlpha(a));
}

QRgb lighter(QRgb colour, int factor) { return QColor::fromRgba(colour).lighter(factor).rgba(); }

QRgb darker(QRgb colour, int factor) { return QColor::fromRgba(colour).darker(factor).rgba(); }

} // namespace Norvo::GuiTest
