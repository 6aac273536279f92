#pragma once
// A test fixture that installs the style under test as the application style
// (many rules read the application's style rather than the style drawing),
// with an empty pixmap cache at the start of every test.

#include "gui/norvo_style.h"

#include <QApplication>
#include <QString>
#include <QStyle>

#include <gtest/gtest.h>

namespace Norvo::GuiTest {

// The style names the factory knows, in its order.
extern const char* const factoryStyleNames[9];
// The names of the NorvoStyle family among them (all but NorvoOldStyle).
extern const char* const familyStyleNames[8];

class StyleTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Installs a style made by the factory; the application owns it.
    QStyle* install(const QString& name);
    // Installs the given style; the application takes it over.
    template <typename S>
    S* install(S* style)
    {
        installStyle(style);
        return style;
    }
    // Installs a new style of class S.
    template <typename S>
    S* installNew()
    {
        return install(new S);
    }

private:
    static void installStyle(QStyle* style);
};

} // namespace Norvo::GuiTest
