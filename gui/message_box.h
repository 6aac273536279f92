#pragma once
// The library's message dialog: an icon and a word-wrapped text above a
// centred row of buttons. For the products that want it
// (useFramelessMessageBox) it paints its own rounded window with a shadow
// and a title band, by which it is dragged.
//
// exec() gives the clicked standard button's value
// (QDialogButtonBox::StandardButton), 2, 3, ... for the extra buttons of
// showInformationBox in the order given, and 0 when the box is rejected
// (Escape).

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QPoint>
#include <QRect>

class QAbstractButton;
class QDialogButtonBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class NorvoMessageBox : public QDialog {
    Q_OBJECT
public:
    // icon: Information, Warning, Critical or Question; any other value
    // shows no icon. buttons: the standard buttons (none for 0).
    NorvoMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QMessageBox::StandardButtons buttons, QWidget* parent = nullptr);
    ~NorvoMessageBox() override;

    // The product draws its message boxes frameless (product code 15).
    static bool useFramelessMessageBox();

    // A box with the information icon and up to three push buttons (the
    // first one "OK" when its text is empty; the others only when they have
    // a text); returns 2, 3 or 4 for the button clicked, 0 when rejected.
    static int showInformationBox(QWidget* parent, const QString& title, const QString& text, QString button1,
                                  const QString& button2 = QString(), const QString& button3 = QString());
    // A box with the critical icon and the given standard buttons; returns
    // the clicked button's value.
    static int showCriticalBox(QWidget* parent, const QString& title, const QString& text,
                               QMessageBox::StandardButtons buttons);

    QDialogButtonBox* buttonBox() const { return buttonBox_; }
    QAbstractButton* clickedButton() const { return clickedButton_; }
    // The application icon the frameless title band shows.
    const QIcon& titleBandIcon() const { return windowIcon_; }
    QLabel* iconLabel() const { return iconLabel_; }
    QLabel* textLabel() const { return textLabel_; }
    // The drag band of the frameless box, as the last paint set it.
    QRect titleBand() const { return titleBand_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // An extra push button whose result is its place among them plus 2.
    QPushButton* addCustomButton(const QString& text);
    // Closes the box with the clicked button's code: finished() with the
    // code, then accepted() or rejected() by the button's role.
    void finishWith(QAbstractButton* button);
    void centreOverActiveWindow();
    void paintFrameless(QPainter& painter);

    QDialogButtonBox* buttonBox_ = nullptr;
    QAbstractButton* clickedButton_ = nullptr;
    int clickedStandardButton_ = 0;
    QList<QAbstractButton*> customButtons_;
    QLabel* iconLabel_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    QIcon windowIcon_;
    QRect titleBand_;
    QPoint lastPosition_;
    QPoint pressPosition_;
    QPoint windowPositionAtPress_;
    bool dragging_ = false;
    // The window that was active when the box was made: it is centred over
    // it (never over itself).
    QPointer<QWidget> centreOver_;
    bool frameless_ = false;
};
