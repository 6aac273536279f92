// The shadowed look's polish: tab widgets on their Base colour, text edits
// without frame, spin boxes in the look's font; and the switch back.

#include "gui/dock/tab_widget.h"
#include "tests/gui/shadow/shadow_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;

TEST_F(ShadowTest, TabWidgetsTakeTheirBaseColourAsWindow)
{
    auto* style = look();
    QTabWidget plain;
    GUI::TabWidget dock;
    for (QTabWidget* tabs : std::initializer_list<QTabWidget*>{&plain, &dock}) {
        QPalette palette = tabs->palette();
        palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
        palette.setColor(QPalette::Inactive, QPalette::Base, QColor(4, 5, 6));
        tabs->setPalette(palette);
        style->polish(tabs);
        // The current group's Base, in every group.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            EXPECT_EQ(tabs->palette().color(group, QPalette::Window), QColor(1, 2, 3)) << group;
        style->unpolish(tabs);
        // Not undone when the look goes.
        EXPECT_EQ(tabs->palette().color(QPalette::Inactive, QPalette::Window), QColor(1, 2, 3));
    }
}

struct PolishCase {
    const char* name;
    QWidget* (*make)();
    QFrame::Shape polishedFrame;  // NoFrame when not a frame
    bool lookFont;
};

const PolishCase polishCases[] = {
    {"text edit", [] { return static_cast<QWidget*>(new QTextEdit); }, QFrame::NoFrame, false},
    {"spin box", [] { return static_cast<QWidget*>(new QSpinBox); }, QFrame::NoFrame, true},
    {"line edit", [] { return static_cast<QWidget*>(new QLineEdit); }, QFrame::NoFrame, false},
};

TEST_F(ShadowTest, PolishTable)
{
    auto* style = look();
    for (const PolishCase& c : polishCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> widget(c.make());
        const QString family = widget->font().family();
        style->polish(widget.get());
        if (auto* frame = qobject_cast<QFrame*>(widget.get())) {
            EXPECT_EQ(frame->frameShape(), c.polishedFrame);
        }
        EXPECT_EQ(widget->font().family() == QLatin1String("Roboto Medium"), c.lookFont);
        if (!c.lookFont) {
            EXPECT_EQ(widget->font().family(), family);
        }
    }
}

TEST_F(ShadowTest, SpinBoxFontIsTheLooksInBoldAndNotItalic)
{
    auto* style = look();
    QSpinBox spin;
    QFont italic = spin.font();
    italic.setItalic(true);
    italic.setPointSize(31);
    spin.setFont(italic);
    style->polish(&spin);
    EXPECT_EQ(spin.font().family(), "Roboto Medium");
    EXPECT_FALSE(spin.font().italic());
    // The look's font takes its size from the application font.
    const QFont expected = QFont(QStringLiteral("Roboto Medium")).resolve(QApplication::font());
    EXPECT_EQ(spin.font().pointSize(), expected.pointSize());
    EXPECT_EQ(spin.font().pixelSize(), expected.pixelSize());
    EXPECT_EQ(spin.font().weight(), QFont::Bold);  // the Modern bold labels
}

// Unpolishing gives text edits their styled frame and spin boxes the
// application's font, even one that had a font of its own before.
TEST_F(ShadowTest, UnpolishSwitchesBack)
{
    auto* style = look();
    QTextEdit edit;
    edit.setFrameShape(QFrame::Box);
    QSpinBox spin;
    QFont own = spin.font();
    own.setPointSize(29);
    spin.setFont(own);
    const Qt::Alignment alignment = spin.alignment();
    style->polish(&edit);
    style->polish(&spin);
    style->unpolish(&edit);
    style->unpolish(&spin);
    EXPECT_EQ(edit.frameShape(), QFrame::StyledPanel);
    const QFont application = QApplication::font();
    EXPECT_EQ(spin.font().family(), application.family());
    EXPECT_EQ(spin.font().pointSizeF(), application.pointSizeF());
    EXPECT_EQ(spin.font().weight(), application.weight());
    EXPECT_EQ(spin.alignment(), alignment);  // the Modern polish undone too
}

TEST_F(ShadowTest, AnApplicationStyleSwitchPolishesAndUnpolishesLiveWidgets)
{
    look();
    QWidget window;
    auto* edit = new QTextEdit(&window);
    auto* spin = new QSpinBox(&window);
    window.show();
    EXPECT_EQ(edit->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(spin->font().family(), "Roboto Medium");
    install(QStringLiteral("NorvoStyle"));
    EXPECT_EQ(edit->frameShape(), QFrame::StyledPanel);
    EXPECT_NE(spin->font().family(), "Roboto Medium");
    look<ModernMidShadow>();
    EXPECT_EQ(edit->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(spin->font().family(), "Roboto Medium");
}

} // namespace
} // namespace Norvo::GuiTest
