// Widget and application polish, the event filter and the animation timer of
// the classic family. Until the style prepares widgets itself these are the
// common style's.

#include "gui/norvo_style.h"

namespace Norvo::Style {

void NorvoStyle::polish(QWidget* widget) { QCommonStyle::polish(widget); }

void NorvoStyle::unpolish(QWidget* widget) { QCommonStyle::unpolish(widget); }

void NorvoStyle::polish(QApplication* application) { QCommonStyle::polish(application); }

void NorvoStyle::unpolish(QApplication* application) { QCommonStyle::unpolish(application); }

void NorvoStyle::polish(QPalette& palette) { QCommonStyle::polish(palette); }

bool NorvoStyle::eventFilter(QObject* watched, QEvent* event) { return QCommonStyle::eventFilter(watched, event); }

void NorvoStyle::timerEvent(QTimerEvent* event) { QCommonStyle::timerEvent(event); }

QPixmap NorvoStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    return QCommonStyle::generatedIconPixmap(mode, pixmap, option);
}

} // namespace Norvo::Style
