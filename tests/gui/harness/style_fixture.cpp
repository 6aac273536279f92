/*
 * Installs factory-made or given styles as the application style and clears the pixmap cache at
 * the start of each test and after each install, so no pixmap drawn earlier is reused.
 */
#include "style_fixture.h"

#include "gui/style_factory.h"

#include <QPixmapCache>

namespace Norvo::GuiTest {

// These are the names install(name) hands to Style::createStyle.
const char* const factoryStyleNames[9] = {"NorvoStyle",       "MidStyle",         "DarkStyle",
                                          "NorvoOldStyle",    "ModernStyle",      "ModernGray",
                                          "ModernDarkShadow", "ModernLightShadow", "ModernMidShadow"};

const char* const familyStyleNames[8] = {"NorvoStyle", "MidStyle",         "DarkStyle",        "ModernStyle",
                                         "ModernGray", "ModernDarkShadow", "ModernLightShadow", "ModernMidShadow"};

void StyleTest::SetUp() { QPixmapCache::clear(); }

QStyle* StyleTest::install(const QString& name)
{
    QStyle* style = Style::createStyle(name);
    installStyle(style);
    return style;
}

void StyleTest::installStyle(QStyle* style)
{
    QApplication::setStyle(style);
    QPixmapCache::clear();
}

} // namespace Norvo::GuiTest
