/*
 * Routes Qt messages into the innermost living MessageLog; logs nest, each saving the one it
 * replaces and restoring it on destruction, so they must end in reverse order of creation.
 */
#include "message_log.h"

#include <QLoggingCategory>

namespace Norvo::GuiTest {
namespace {
MessageLog* g_current = nullptr;
}

MessageLog::MessageLog() : outer_(g_current)
{
    g_current = this;
    previous_ = qInstallMessageHandler(&MessageLog::handler);
    // Debug lines of every category are caught too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
}

MessageLog::~MessageLog()
{
    // Setting empty rules drops the debug override set in the constructor.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous_);
    g_current = outer_;
}

void MessageLog::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Messages are only stored here, never passed on to the previous handler.
    if (g_current)
        g_current->messages_.append({type, QString::fromLatin1(context.category), text});
}

QString MessageLog::text() const
{
    QString out;
    for (const Message& m : messages_)
        out += m.category + QLatin1String(": ") + m.text + QLatin1Char('\n');
    return out;
}

bool MessageLog::contains(const QString& part) const
{
    for (const Message& m : messages_)
        if (m.text.contains(part))
            return true;
    return false;
}

} // namespace Norvo::GuiTest
