/*
 * Builds the "lib.gui" category on first call and returns that one instance.
 */
#include "log.h"

namespace Norvo::Style {

const QLoggingCategory& lcGui()
{
    static const QLoggingCategory category("lib.gui");
    return category;
}

} // namespace Norvo::Style
