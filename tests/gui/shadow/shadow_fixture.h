#pragma once
// What the tests of the shadowed look share: one of the family installed as
// a spy with the colour-coded fixture palettes at a chosen scale (most rules
// read the application style), and the colour codes of the classic tests.

#include "gui/modern_dark_shadow/modern_dark_shadow.h"
#include "tests/gui/norvo/norvo_fixture.h"

namespace Norvo::GuiTest {

class ShadowTest : public StyleTest {
public:
    // Installs a new spy of the family member S at the scale.
    template <typename S = Style::ModernDarkShadow>
    StyleSpy<S>* look(double scale = 1.0)
    {
        auto* style = installNew<StyleSpy<S>>();
        style->fixturePalettes = true;
        style->setScale(scale);
        QApplication::setPalette(style->standardPalette());
        return style;
    }
};

// Each channel of `colour` under black of opacity `alpha`.
inline QRgb underBlack(QRgb colour, double alpha)
{
    const auto f = [alpha](int c) { return qRound(c * (1 - alpha)); };
    return qRgb(f(qRed(colour)), f(qGreen(colour)), f(qBlue(colour)));
}

// Colours equal within one step per channel (antialiasing and blending
// round).
inline bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
           && std::abs(qBlue(a) - qBlue(b)) <= 1;
}

} // namespace Norvo::GuiTest
