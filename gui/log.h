#pragma once
// The style library's logging category, "lib.gui".

#include <QLoggingCategory>

namespace Norvo::Style {
const QLoggingCategory& lcGui();
}
