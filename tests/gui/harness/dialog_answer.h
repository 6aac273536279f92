#pragma once
// Answers a modal dialog that the code under test runs with exec(): the
// answer runs inside the dialog's own event loop as soon as the dialog is
// shown, and may click a button, press a key or just look at it.
//
//   answerNextDialog([](QDialog* d) { clickButton(d, "Cancel"); });
//   EXPECT_EQ(NorvoMessageBox::showCriticalBox(...), QDialogButtonBox::Cancel);

#include <QString>

#include <functional>

class QDialog;

namespace Norvo::GuiTest {

// The next dialog that becomes the visible active modal widget within a few
// seconds gets `answer`; when none comes, the test fails and nothing is
// answered.
void answerNextDialog(std::function<void(QDialog*)> answer);

// Clicks the dialog's button with this text (a test failure when it has
// none).
void clickButton(QDialog* dialog, const QString& text);
// Sends the dialog a key press and release.
void pressKey(QDialog* dialog, int key);

} // namespace Norvo::GuiTest
