// Draws every gallery page in every factory style, at scales 1 and 1.5
// (styles without a scale at 1 only), into PNG files for a person to look
// at; checks that each picture shows something and that no style call
// warned.

#include "gallery.h"

#include "gui/norvo_style.h"
#include "gui/style_factory.h"
#include "tests/gui/harness/message_log.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/watchdog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <memory>

namespace Norvo::GuiTest {
namespace {

struct Look {
    const char* style;
    double scale;
};

// Listed before the application exists: the family is known by name (the
// old style has no scale).
std::vector<Look> looks()
{
    std::vector<Look> out;
    for (const char* name : factoryStyleNames) {
        out.push_back({name, 1.0});
        for (const char* family : familyStyleNames)
            if (std::string(name) == family)
                out.push_back({name, 1.5});
    }
    return out;
}

std::string lookName(const ::testing::TestParamInfo<Look>& info)
{
    return std::string(info.param.style) + (info.param.scale == 1.0 ? "_1" : "_1_5");
}

class Gallery : public StyleTest, public ::testing::WithParamInterface<Look> {};

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST_P(Gallery, EveryPageIsDrawnWithoutWarnings)
{
    const Look look = GetParam();
    QStyle* style = Style::createStyle(QString::fromLatin1(look.style));
    if (auto* norvo = qobject_cast<Style::NorvoStyle*>(style))
        norvo->setScale(look.scale);
    install(style);
    // Each look in its own colours: a style switch keeps the platform's
    // palette (or the one set last) otherwise.
    QApplication::setPalette(style->standardPalette());

    const QString folder = QStringLiteral(LINECAST_GALLERY_DIR "/%1-%2")
                               .arg(QLatin1String(look.style), look.scale == 1.0 ? QStringLiteral("1") : QStringLiteral("1.5"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Watchdog watchdog(std::chrono::seconds(120));
    for (const GalleryPage& page : galleryPages()) {
        watchdog.step(std::string(look.style) + " " + page.name);
        MessageLog log;
        std::unique_ptr<QWidget> widget(page.build());
        widget->ensurePolished();
        widget->adjustSize();
        const QImage picture = widget->grab().toImage();
        const QString path = folder + QLatin1Char('/') + QLatin1String(page.name) + QStringLiteral(".png");
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        EXPECT_GT(colourCount(picture), 3) << page.name;
        for (const Message& m : log.messages())
            EXPECT_LT(m.type, QtWarningMsg) << page.name << ": " << m.category.toStdString() << ": "
                                            << m.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Gallery, ::testing::ValuesIn(looks()), lookName);

} // namespace
} // namespace Norvo::GuiTest
