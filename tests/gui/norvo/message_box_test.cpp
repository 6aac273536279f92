// Real message boxes in the classic family's look: the application's
// information box and its error box, at scales 1 and 1.5.

#include "tests/gui/harness/message_log.h"
#include "tests/gui/norvo/norvo_fixture.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace Norvo::GuiTest {
namespace {

using S = QStyle;

class MessageBoxes : public NorvoTest, public ::testing::WithParamInterface<double> {};

struct Box {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    const char* text;
};

TEST_P(MessageBoxes, AreDrawnInTheLook)
{
    const double scale = GetParam();
    Spy* style = look(scale);
    style->fixturePalettes = false;  // the look's own palette, as the application has it
    const Box boxes[] = {
        {QMessageBox::Information, QMessageBox::Ok, "Linecast Artistic 1.0.0"},
        {QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, "The picture could not be drawn."},
    };
    for (const Box& b : boxes) {
        MessageLog log;
        QMessageBox box(b.icon, QStringLiteral("Linecast"), QString::fromLatin1(b.text), b.buttons);
        box.setPalette(style->standardPalette());
        box.ensurePolished();
        box.adjustSize();
        style->clear();
        const QImage picture = box.grab().toImage();

        // The buttons are the look's: panels of PE_PanelButtonCommand in
        // its colours, their texts through its item text.
        EXPECT_TRUE(style->called(StyleCall::Primitive, S::PE_PanelButtonCommand));
        EXPECT_TRUE(style->texts().contains(QStringLiteral("OK")));
        QAbstractButton* ok = box.button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        const QRect r(ok->mapTo(&box, QPoint(0, 0)), ok->size());
        const QPalette palette = style->standardPalette();
        EXPECT_EQ(ok->height(), int(18 * scale) | 1);
        EXPECT_EQ(picture.pixel(r.left(), r.center().y()), palette.color(QPalette::Active, QPalette::Midlight).rgba());
        EXPECT_EQ(picture.pixel(r.left() + 2, r.top() + 2), palette.color(QPalette::Button).rgba());
        // The icon is the look's own, at its message-box icon size T(32).
        const S::StandardPixmap standard =
            b.icon == QMessageBox::Information ? S::SP_MessageBoxInformation : S::SP_MessageBoxWarning;
        const int side = int(32 * scale);
        EXPECT_EQ(box.iconPixmap().size(), QSize(side, side));
        EXPECT_EQ(box.iconPixmap().toImage(),
                  style->standardIcon(standard, nullptr, &box).pixmap(QSize(side, side)).toImage());
        for (const Message& m : log.messages())
            EXPECT_LT(m.type, QtWarningMsg) << m.text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, MessageBoxes, ::testing::Values(1.0, 1.5));

} // namespace
} // namespace Norvo::GuiTest
