// The library's message box: the results of every button, the helpers, the
// message icons, the window icon taken from the application's icon files,
// centring, and the frameless mode with its title band.

#include "gui/message_box.h"
#include "gui/norvo_style.h"
#include "gui/scale.h"
#include "tests/gui/harness/dialog_answer.h"
#include "tests/gui/harness/events.h"
#include "tests/gui/harness/fake_application.h"
#include "tests/gui/harness/style_fixture.h"
#include "tests/gui/harness/table_style.h"

#include <QAbstractButton>
#include <QCommonStyle>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <cmath>

namespace Norvo::GuiTest {
namespace {

using namespace Norvo::Style;
using SB = QDialogButtonBox::StandardButton;

// Casts the dialog being answered; a dialog of another class records a failure and yields null.
NorvoMessageBox* messageBox(QDialog* dialog)
{
    auto* box = qobject_cast<NorvoMessageBox*>(dialog);
    EXPECT_NE(box, nullptr);
    return box;
}

// Clicks one standard button of the box. A missing button fails the check, and ASSERT_NE returns
// from this helper only, so the click is skipped.
void clickStandard(QDialog* dialog, SB which)
{
    QAbstractButton* button = messageBox(dialog)->buttonBox()->button(which);
    ASSERT_NE(button, nullptr) << which;
    button->click();
}

// Every message box test runs under a new NorvoStyle, with a FakeApplication whose name and code
// the tests change before building a box.
class MessageBoxTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        installNew<NorvoStyle>();
    }
    // Its name picks the window icon files in WindowIconTakesSizesUpToTheFirstMissingOne, and its
    // code turns on the frameless mode of FramelessTest.
    FakeApplication app_;
};

// For each set of buttons, each button is clicked in turn, and showCriticalBox must return that
// button's own StandardButton value.
TEST_F(MessageBoxTest, EveryStandardButtonReturnsItsOwnValue)
{
    const QList<QList<SB>> combinations = {
        {SB::Ok},
        {SB::Ok, SB::Cancel},
        {SB::Yes, SB::No},
        {SB::Yes, SB::No, SB::Cancel},
        {SB::YesToAll, SB::NoToAll},
        {SB::Save, SB::Discard, SB::Cancel},
        {SB::SaveAll, SB::Close},
        {SB::Abort, SB::Retry, SB::Ignore},
        {SB::Open, SB::Apply, SB::Reset, SB::RestoreDefaults, SB::Help},
    };
    for (const QList<SB>& buttons : combinations) {
        QMessageBox::StandardButtons set;
        for (SB b : buttons)
            set |= QMessageBox::StandardButton(int(b));
        for (SB clicked : buttons) {
            // The answer is set up before the blocking call, which must return once the answer has
            // clicked.
            answerNextDialog([clicked](QDialog* d) { clickStandard(d, clicked); });
            EXPECT_EQ(NorvoMessageBox::showCriticalBox(nullptr, QStringLiteral("t"), QStringLiteral("x"), set),
                      int(clicked))
                << "buttons " << int(set) << ", clicked " << int(clicked);
        }
    }
}

// Escape closes both helpers with 0: the critical box whatever buttons it shows, and the
// information box when given no button texts.
TEST_F(MessageBoxTest, EscapeRejectsWithZero)
{
    answerNextDialog([](QDialog* d) { pressKey(d, Qt::Key_Escape); });
    EXPECT_EQ(NorvoMessageBox::showCriticalBox(nullptr, QStringLiteral("t"), QStringLiteral("x"),
                                               QMessageBox::Ok | QMessageBox::Cancel),
              0);
    answerNextDialog([](QDialog* d) { pressKey(d, Qt::Key_Escape); });
    EXPECT_EQ(NorvoMessageBox::showInformationBox(nullptr, QStringLiteral("t"), QStringLiteral("x"), QString()), 0);
}

// showInformationBox numbers its buttons from 2, so the first text returns 2, the second 3 and the
// third 4. Empty texts get no button: with A, empty, C, the button C is the second and returns 3,
// and with all three empty a single OK button returns 2.
TEST_F(MessageBoxTest, InformationBoxButtonsTellWhichWasClicked)
{
    // Translated in the QDialogButtonBox context, so the expected text matches the box's text in
    // any language.
    const QString ok = QCoreApplication::translate("QDialogButtonBox", "OK");
    const struct {
        QStringList given;    // button1, button2, button3
        QStringList shown;    // the texts of the buttons, in order
        QString clicked;
        int result;
    } cases[] = {
        {{"", "", ""}, {ok}, ok, 2},
        {{"Go", "", ""}, {"Go"}, "Go", 2},
        {{"A", "B", "C"}, {"A", "B", "C"}, "A", 2},
        {{"A", "B", "C"}, {"A", "B", "C"}, "B", 3},
        {{"A", "B", "C"}, {"A", "B", "C"}, "C", 4},
        {{"A", "", "C"}, {"A", "C"}, "C", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.join(QLatin1Char('|')).toStdString() + " -> " + c.clicked.toStdString());
        QStringList shown;
        // Captures by reference: shown is filled while the box is open and read after the call
        // returns.
        answerNextDialog([&](QDialog* d) {
            for (QAbstractButton* b : messageBox(d)->buttonBox()->buttons())
                shown << b->text();
            // Both lists are sorted, so the test compares which buttons exist, not their order in
            // the box.
            std::sort(shown.begin(), shown.end());
            clickButton(d, c.clicked);
        });
        EXPECT_EQ(NorvoMessageBox::showInformationBox(nullptr, QStringLiteral("t"), QStringLiteral("x"), c.given[0],
                                                      c.given[1], c.given[2]),
                  c.result);
        QStringList expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

// exec returns the clicked button's value, and finished fires once with it. Ok and Yes also emit
// accepted, Cancel and Discard emit rejected, Apply emits neither, and Escape gives 0 with
// rejected.
TEST_F(MessageBoxTest, OneFinishedWithTheResultAndTheSignalOfTheRole)
{
    const struct {
        const char* name;
        std::function<void(QDialog*)> answer;
        int result;
        int accepted, rejected;
    } cases[] = {
        {"Ok", [](QDialog* d) { clickStandard(d, SB::Ok); }, SB::Ok, 1, 0},
        {"Yes", [](QDialog* d) { clickStandard(d, SB::Yes); }, SB::Yes, 1, 0},
        {"Cancel", [](QDialog* d) { clickStandard(d, SB::Cancel); }, SB::Cancel, 0, 1},
        {"Discard", [](QDialog* d) { clickStandard(d, SB::Discard); }, SB::Discard, 0, 1},
        {"Apply", [](QDialog* d) { clickStandard(d, SB::Apply); }, SB::Apply, 0, 0},
        {"Escape", [](QDialog* d) { pressKey(d, Qt::Key_Escape); }, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for every case, so the signals counted belong to that case only.
        NorvoMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                            QMessageBox::Ok | QMessageBox::Yes | QMessageBox::Cancel | QMessageBox::Discard
                                | QMessageBox::Apply,
                            nullptr);
        QList<int> finished;
        int accepted = 0, rejected = 0;
        QObject::connect(&box, &QDialog::finished, [&](int code) { finished << code; });
        QObject::connect(&box, &QDialog::accepted, [&] { ++accepted; });
        QObject::connect(&box, &QDialog::rejected, [&] { ++rejected; });
        answerNextDialog(c.answer);
        EXPECT_EQ(box.exec(), c.result);
        EXPECT_EQ(finished, QList<int>{c.result});
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(rejected, c.rejected);
    }
}

TEST_F(MessageBoxTest, MessageIconsOnlyForTheFourKinds)
{
    // Icon values 0 to 5 are tried. Only 1 to 4 (Information, Warning, Critical, Question) give a
    // pixmap, none larger than 31 pixels; the label is 31 by 31, and title and text are set, for
    // every value.
    for (int icon = 0; icon <= 5; ++icon) {
        NorvoMessageBox box(QMessageBox::Icon(icon), QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        const QPixmap pixmap = box.iconLabel()->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(!pixmap.isNull(), icon >= 1 && icon <= 4) << icon;
        EXPECT_LE(std::max(pixmap.width(), pixmap.height()), 31) << icon;
        EXPECT_EQ(box.iconLabel()->size(), QSize(31, 31));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("t"));
        EXPECT_EQ(box.textLabel()->text(), QStringLiteral("x"));
    }
}

// Sizes are taken from 16 upwards until the first size without a file. Gappy has 16, 24 and 32 but
// no 48, so its 64 and 128 files are left out; Nothing gives no sizes.
TEST_F(MessageBoxTest, WindowIconTakesSizesUpToTheFirstMissingOne)
{
    const struct {
        const char* product;
        QList<int> sizes;
    } cases[] = {
        {"Linecast", {16, 24, 32, 48, 64, 96, 128, 256}},
        {"Gappy", {16, 24, 32}},  // 48 is missing, 64 and 128 exist
        {"Nothing", {}},
    };
    for (const auto& c : cases) {
        app_.name = QLatin1String(c.product);
        NorvoMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
        QList<int> sizes;
        // Only the widths of the available sizes are kept, and they are sorted before the
        // comparison.
        for (QSize s : box.titleBandIcon().availableSizes())
            sizes << s.width();
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.sizes) << c.product;
    }
}

// The box has no parent, yet it opens over the active window, its top left at the window's origin
// plus half the size difference on each axis.
TEST_F(MessageBoxTest, ABoxWithoutParentOpensCentredOverTheActiveWindow)
{
    QWidget window;
    // Away from the screen's centre, where Qt itself would put the box.
    window.setGeometry(0, 0, 500, 300);
    window.show();
    window.activateWindow();
    // Waits for the window to become active before the box is opened.
    ASSERT_TRUE(processUntil([&] { return QApplication::activeWindow() == &window; }));

    QRect seen;
    answerNextDialog([&](QDialog* d) {
        // Lets the box finish showing and moving before its position is read.
        QCoreApplication::processEvents();
        seen = QRect(d->pos(), d->size()); // the frame's position and the contents' size
        clickStandard(d, SB::Ok);
    });
    NorvoMessageBox::showCriticalBox(nullptr, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // Rounds halves away from zero: a width difference of 301 gives an offset of 151, not 150.
    const auto half = [](int d) { return static_cast<int>(std::lround(d / 2.0)); };
    EXPECT_EQ(seen.topLeft(),
              origin + QPoint(half(window.width() - seen.width()), half(window.height() - seen.height())));
}

// ---- frameless mode ----------------------------------------------------------------------

class FramelessTest : public MessageBoxTest {
protected:
    // Application code 15 turns on the frameless mode for every test of this class, and a 3840 by
    // 2160 screen at 144 DPI is faked for them.
    void SetUp() override
    {
        MessageBoxTest::SetUp();
        app_.code = 15;
    }
    // Sends a mouse event with the left button held (but for a release);
    // true when the box accepted it.
    bool send(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button)
    {
        // No button is held for a release and the left button otherwise, as in a press, drag and
        // release.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
        // The event is marked accepted before it is sent, so a false result means the box ignored
        // it.
        event.setAccepted(true);
        QCoreApplication::sendEvent(w, &event);
        return event.isAccepted();
    }
    // Resizes the box to 300 by 160 and grabs it; the grab paints the box, and that paint also
    // sets the title band.
    QImage painted(NorvoMessageBox& box)
    {
        box.resize(300, 160);
        return box.grab().toImage();
    }

    FakeScreen screen_{QSize(3840, 2160), 144};
};

// Code 15 drops the given parent and makes the box frameless, on top and translucent; with code 56
// the parent stays and the frame returns.
TEST_F(FramelessTest, OnlyProductFifteenIsFrameless)
{
    QWidget parent;
    NorvoMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, &parent);
    EXPECT_TRUE(NorvoMessageBox::useFramelessMessageBox());
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));

    app_.code = 56;
    NorvoMessageBox plain(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok,
                          &parent);
    EXPECT_FALSE(NorvoMessageBox::useFramelessMessageBox());
    EXPECT_EQ(plain.parentWidget(), &parent);
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The band takes TabBackgroundColor and the body TabRealBackgroundColor from the style's table.
// The band's painted height is truncScaled(27, scale): 27 at 1.0 and 40 at 1.5 (40.5 truncated),
// sampled 3 rows above and 2 rows below its edge, while titleBand stays 28 high at both scales.
TEST_F(FramelessTest, BandAndBodyColoursOfTheStylesTable)
{
    auto* style = installNew<TableStyle>();
    style->table[int(ExtendedRole::TabBackgroundColor)] = qRgb(10, 20, 30);
    style->table[int(ExtendedRole::TabRealBackgroundColor)] = qRgb(200, 190, 180);
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        setStyleScaled(style, scale);
        NorvoMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QString(), QMessageBox::Ok);
        const QImage image = painted(box);
        const int band = truncScaled(27, scale);
        const int x = image.width() - 6; // in the right margin, inside the painted window
        EXPECT_EQ(image.pixelColor(x, band - 3), QColor(10, 20, 30));
        EXPECT_EQ(image.pixelColor(x, band + 2), QColor(200, 190, 180));
        EXPECT_EQ(box.titleBand(), QRect(0, 0, box.contentsRect().width() - 4, 28))
            << "the drag band stays 28 pixels high";
    }
}

TEST_F(FramelessTest, AStyleOutsideTheFamilyGivesThePalettesColours)
{
    // A style outside the family has no table, so band and body use the palette's Button and
    // Window colours, sampled at rows 24 and 29 on either side of row 27.
    QApplication::setStyle(new QCommonStyle);
    NorvoMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QString(), QMessageBox::Ok);
    const QImage image = painted(box);
    const int x = image.width() - 6;
    EXPECT_EQ(image.pixelColor(x, 24), box.palette().color(QPalette::Button));
    EXPECT_EQ(image.pixelColor(x, 29), box.palette().color(QPalette::Window));
}

// A press below the band is ignored and moves nothing. A press inside it is accepted, the box
// follows the mouse by (30, 20), and after the release further moves leave it in place.
TEST_F(FramelessTest, DraggedByTheTitleBandOnly)
{
    NorvoMessageBox box(QMessageBox::NoIcon, QStringLiteral("t"), QString(), QMessageBox::Ok);
    painted(box); // a paint sets the band
    box.move(50, 60);
    const QPoint start = box.pos();

    EXPECT_FALSE(send(&box, QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton)) << "below the band";
    send(&box, QEvent::MouseMove, QPoint(70, 60), Qt::NoButton);
    EXPECT_EQ(box.pos(), start);
    send(&box, QEvent::MouseButtonRelease, QPoint(70, 60), Qt::LeftButton);

    EXPECT_TRUE(send(&box, QEvent::MouseButtonPress, QPoint(40, 10), Qt::LeftButton));
    send(&box, QEvent::MouseMove, QPoint(70, 30), Qt::NoButton);
    EXPECT_EQ(box.pos() - start, QPoint(30, 20));
    // Released where the cursor now is, mapped into the box.
    send(&box, QEvent::MouseButtonRelease, box.mapFromGlobal(QCursor::pos()), Qt::LeftButton);
    const QPoint dropped = box.pos();
    send(&box, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(box.pos(), dropped) << "the drag ended with the release";
}

} // namespace
} // namespace Norvo::GuiTest
