/*
 * A message dialog of an icon and wrapped text above a centred button box. When the product code
 * matches one value, the constructor makes the dialog a translucent frameless window.
 * paintFrameless draws that window with a shadow, a title band, the product icon and the title,
 * and the mouse handlers let the user drag it by that band. finishWith turns the clicked button
 * into the dialog's result: a standard button's value, or a custom button's place plus two. The
 * static show functions build a box, run it and return that result.
 */
#include "message_box.h"

#include "gui/application_link.h"
#include "gui/norvo_style.h"
#include "gui/paint_helpers.h"
#include "gui/palette.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Norvo::Style;

namespace {

// The product code whose message boxes are frameless.
constexpr int kFramelessProductCode = 15;
// Height of the frameless title band in logical pixels, and the width of
// the shadow right of and below the window.
constexpr int kBandHeight = 27;
constexpr int kShadowWidth = 4;
// Side of the square icon label, and of the pixmap taken from the icon before scaling.
constexpr int kIconSide = 31;

// `known` is false for NoIcon or any other value; the constructor then ignores the returned
// SP_CustomBase.
QStyle::StandardPixmap messageIcon(QMessageBox::Icon icon, bool& known)
{
    known = true;
    switch (icon) {
    case QMessageBox::Information:
        return QStyle::SP_MessageBoxInformation;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        known = false;
        return QStyle::SP_CustomBase;
    }
}

// Each spacer is at most 20 pixels wide (Maximum policy), so it can shrink but not grow. Each call
// gives a new item for the layout to own.
QSpacerItem* sideSpacer() { return new QSpacerItem(20, 1, QSizePolicy::Maximum, QSizePolicy::Minimum); }

// The application icon in the sizes the product ships, up to the first size
// it lacks.
QIcon productIcon()
{
    // Example: if the 16, 24 and 32 pictures exist but not 48, the icon holds those three sizes,
    // and 64 to 256 are not looked for.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 96, 128, 256}) {
        const QString path =
            QStringLiteral(":/appicon/Resources/%1_%2x%2.png").arg(applicationProductName()).arg(size);
        if (!QFile::exists(path))
            break;
        icon.addFile(path, QSize(size, size), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

} // namespace

NorvoMessageBox::NorvoMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                 QMessageBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent, Qt::Dialog)
{
    frameless_ = useFramelessMessageBox();
    if (frameless_) {
        // Without a parent the box is its own top-level window, and the centring step at the end
        // of the constructor runs for it.
        setParent(nullptr);
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    }
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 11);
    auto* topRow = new QHBoxLayout;
    // The 32-pixel top margin keeps the row below the title band, 27 pixels at scale 1, that
    // paintFrameless draws.
    topRow->setContentsMargins(7, 32, 7, 0);
    topRow->setSpacing(6);

    windowIcon_ = productIcon();

    iconLabel_ = new QLabel(this);
    iconLabel_->setFixedSize(kIconSide, kIconSide);
    iconLabel_->setAlignment(Qt::AlignRight);
    textLabel_ = new QLabel(this);
    textLabel_->setWordWrap(true);
    textLabel_->setAlignment(Qt::AlignCenter);
    topRow->addItem(sideSpacer());
    topRow->addWidget(iconLabel_);
    topRow->addWidget(textLabel_);
    topRow->addItem(sideSpacer());

    setWindowTitle(title);
    textLabel_->setText(text);

    buttonLayout_ = new QHBoxLayout;
    buttonLayout_->setContentsMargins(7, 6, 11, 0);
    buttonLayout_->setSpacing(6);

    bool known = false;
    const QStyle::StandardPixmap id = messageIcon(icon, known);
    if (known) {
        const QIcon message = QApplication::style()->standardIcon(id);
        if (!message.isNull())
            iconLabel_->setPixmap(message.pixmap(QSize(kIconSide, kIconSide), QIcon::Normal, QIcon::Off)
                                      .scaled(iconLabel_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    buttonBox_ = new QDialogButtonBox(Qt::Horizontal, this);
    buttonBox_->setCenterButtons(true);
    // NoButton leaves the box empty for addCustomButton. The two StandardButton enums share their
    // values, so the flags convert by number.
    if (buttons)
        buttonBox_->setStandardButtons(QDialogButtonBox::StandardButtons(static_cast<int>(buttons)));
    buttonLayout_->addWidget(buttonBox_);
    mainLayout->addLayout(topRow);
    mainLayout->addLayout(buttonLayout_);
    connect(buttonBox_, &QDialogButtonBox::clicked, this, &NorvoMessageBox::finishWith);

    // Only a parentless box is centred. The active window is taken now, while it is still the
    // caller's, and the zero timer runs the move from the event loop after exec has shown the box.
    if (!parentWidget()) {
        centreOver_ = QApplication::activeWindow();
        QTimer::singleShot(0, this, &NorvoMessageBox::centreOverActiveWindow);
    }
}

NorvoMessageBox::~NorvoMessageBox() = default;

bool NorvoMessageBox::useFramelessMessageBox() { return applicationProductCode() == kFramelessProductCode; }

int NorvoMessageBox::showInformationBox(QWidget* parent, const QString& title, const QString& text,
                                        QString button1, const QString& button2, const QString& button3)
{
    NorvoMessageBox box(QMessageBox::Information, title, text, QMessageBox::NoButton, parent);
    // The default label is translated in QDialogButtonBox's context, so the toolkit's own
    // translation of OK applies.
    if (button1.isEmpty())
        button1 = QCoreApplication::translate("QDialogButtonBox", "OK");
    // Custom buttons get codes in the order added: button1 returns 2, and button3 returns 3 when
    // button2 is empty.
    box.addCustomButton(button1);
    if (!button2.isEmpty())
        box.addCustomButton(button2);
    if (!button3.isEmpty())
        box.addCustomButton(button3);
    // Closing the box without a button returns QDialog's Rejected, 0.
    return box.exec();
}

int NorvoMessageBox::showCriticalBox(QWidget* parent, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons)
{
    NorvoMessageBox box(QMessageBox::Critical, title, text, buttons, parent);
    return box.exec();
}

QPushButton* NorvoMessageBox::addCustomButton(const QString& text)
{
    // ActionRole, so finishWith emits neither accepted() nor rejected() for it; its place in
    // customButtons_ sets its result code.
    QPushButton* button = buttonBox_->addButton(text, QDialogButtonBox::ActionRole);
    customButtons_ << button;
    return button;
}

void NorvoMessageBox::finishWith(QAbstractButton* button)
{
    const int standard = buttonBox_->standardButton(button);
    int code = standard;
    if (standard == QDialogButtonBox::NoButton) {
        const int place = customButtons_.indexOf(button);
        // Custom codes start at 2 to keep clear of Rejected (0) and Accepted (1), so the second
        // custom button gives 3. A button in neither set gives -1.
        code = place < 0 ? -1 : place + 2;
    }
    clickedButton_ = button;
    clickedStandardButton_ = standard;
    // One finished() with the button's code; a code is never 0 or 1, so
    // done() emits neither accepted() nor rejected(): the button's role does.
    done(code);
    switch (buttonBox_->buttonRole(button)) {
    case QDialogButtonBox::AcceptRole:
    case QDialogButtonBox::YesRole:
        emit accepted();
        break;
    case QDialogButtonBox::RejectRole:
    case QDialogButtonBox::DestructiveRole:
    case QDialogButtonBox::NoRole:
        emit rejected();
        break;
    default:
        break;
    }
}

void NorvoMessageBox::centreOverActiveWindow()
{
    QWidget* over = centreOver_;
    if (!over || over == this)
        return;
    const QPoint origin = over->mapToGlobal(QPoint(0, 0));
    // lround rounds halves away from zero: a 401-pixel difference gives an offset of 201, and a -3
    // one gives -2.
    const auto half = [](int d) { return static_cast<int>(std::lround(d / 2.0)); };
    move(origin + QPoint(half(over->width() - width()), half(over->height() - height())));
}

void NorvoMessageBox::mousePressEvent(QMouseEvent* event)
{
    if (!frameless_) {
        QDialog::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Only a left press inside the band from the last paint starts a drag; other left presses are
    // passed on but still record the positions.
    if (titleBand_.contains(event->pos())) {
        setWindowOpacity(1.0);
        dragging_ = true;
        event->accept();
    } else {
        event->ignore();
    }
    pressPosition_ = lastPosition_ = event->globalPos();
    windowPositionAtPress_ = frameGeometry().topLeft();
}

void NorvoMessageBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!frameless_) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    if (!dragging_)
        return;
    // The window follows the mouse's travel since the press. Pressed at (100, 100) with the window
    // at (50, 40), a move to (130, 90) puts the window at (80, 30).
    move(event->globalPos() + windowPositionAtPress_ - pressPosition_);
    lastPosition_ = event->globalPos();
}

void NorvoMessageBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!frameless_) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setWindowOpacity(1.0);
    dragging_ = false;
}

void NorvoMessageBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (frameless_) {
        paintFrameless(painter);
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void NorvoMessageBox::paintFrameless(QPainter& painter)
{
    const double s = currentStyleScale();
    const QRect c = contentsRect();
    const int band = truncScaled(kBandHeight, s);
    // The drag band uses the unscaled band height and the contents width less the shadow, and is
    // recomputed on every paint.
    titleBand_ = QRect(QPoint(0, 0), QPoint(c.right() - c.left() - kShadowWidth, kBandHeight));
    const int r = roundScaled(6, s);

    drawDropShadow(&painter, QRect(c.topLeft(), QPoint(c.right() - kShadowWidth, c.bottom() - kShadowWidth)),
                   kShadowWidth, r, 0.3);

    // Colours of the style's tables; a style outside the family (or a table
    // without the role) gives the palette's own colours.
    const QPalette& pal = palette();
    const QColor frame = extendedColor(ExtendedRole::FloatingDockFrameColor, pal.color(QPalette::Shadow));
    QColor bandColour = pal.color(QPalette::Button);
    QColor body = pal.color(QPalette::Window);
    if (const auto* own = qobject_cast<const NorvoStyle*>(style())) {
        bandColour = lookupExtendedColor(*own->extendedPalette(), ExtendedRole::TabBackgroundColor, bandColour);
        body = lookupExtendedColor(*own->extendedPalette(), ExtendedRole::TabRealBackgroundColor, body);
    }

    // h is at least 1 to keep the division defined, and clamping t keeps both stops at t ± 0.001
    // inside 0 to 1. Example: at scale 1, a 27-pixel band in a 150-pixel box gives t = 0.18, a
    // hard edge between band and body.
    const int h = std::max(1, height());
    const double t = std::clamp(static_cast<double>(band) / h, 0.001, 0.999);
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, bandColour);
    gradient.setColorAt(t - 0.001, bandColour);
    gradient.setColorAt(t + 0.001, body);
    gradient.setColorAt(1, body);

    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, c.width() - kShadowWidth, c.height() - kShadowWidth), r, r);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.5, 0.5, c.width() - kShadowWidth, c.height() - kShadowWidth), r, r);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);

    painter.setPen(extendedColor(ExtendedRole::TabBorder, pal.color(QPalette::Mid)));
    const int lineY = c.top() + band - 1;
    painter.drawLine(c.left(), lineY, c.right() - kShadowWidth, lineY);

    const int side = truncScaled(16, s);
    // The icon is centred in the band: a 27-pixel band and a 16-pixel icon give a top offset of 5.
    const QRect iconRect(c.left() + truncScaled(r, s), c.top() + (band - side) / 2, side, side);
    windowIcon_.paint(&painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);

    const QFont font = QApplication::font();
    painter.setFont(font);
    painter.setPen(extendedColor(ExtendedRole::WindowTitle, pal.color(QPalette::WindowText)));
    const QFontMetrics metrics(font);
    // The baseline centres one line of text in the band, one pixel low: band 27, font height 16
    // and ascent 13 put it 13 + 5 + 1 = 19 below the top.
    painter.drawText(iconRect.left() + side + truncScaled(4, s),
                     c.top() + metrics.ascent() + (band - metrics.height()) / 2 + 1, windowTitle());
}
