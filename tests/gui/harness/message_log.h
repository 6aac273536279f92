#pragma once
// Catches Qt's messages (debug lines included) while it lives, so a test can
// say that something was or was not reported.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Norvo::GuiTest {

struct Message {
    QtMsgType type;
    QString category;
    QString text;
};

// The common style's own notice of a complex control or sub-control it does
// not know ("QCommonStyle::drawComplexControl: Control 7 not handled"): the
// answer a sweep expects for numbers no style draws.
inline bool isCommonStyleNotHandled(const Message& m)
{
    return m.text.startsWith(QLatin1String("QCommonStyle::")) && m.text.contains(QLatin1String("not handled"));
}

class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    const QList<Message>& messages() const { return messages_; }
    // The texts of every message, one a line (for failure output).
    QString text() const;
    bool contains(const QString& part) const;
    bool empty() const { return messages_.isEmpty(); }
    void clear() { messages_.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QList<Message> messages_;
    QtMessageHandler previous_;
    MessageLog* outer_;
};

} // namespace Norvo::GuiTest
