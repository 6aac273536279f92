/*
 * Polls on a timer for a modal dialog, so the answer runs from inside whatever event loop is
 * spinning, the dialog's own exec() included; clickButton and pressKey are the usual answers.
 */
#include "dialog_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace Norvo::GuiTest {

void answerNextDialog(std::function<void(QDialog*)> answer)
{
    // Owned by the application so it outlives this call; it polls every 5 ms and gives up after 10
    // 000 ms.
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopped before answering so it cannot fire again during a nested loop the answer
            // starts; deleteLater is used because this slot runs on the timer itself.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
            return;
        }
        if (clock->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog to answer";
        }
    });
    timer->start(5);
}

void clickButton(QDialog* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "the dialog has no button " << text.toStdString();
}

void pressKey(QDialog* dialog, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &release);
}

} // namespace Norvo::GuiTest
