/*
 * Returns the product's code, names and versions from build-time constants, building each text
 * value as a QString from a string literal.
 */
#include "product.h"

#include "kernel/product_constants.h"

namespace Norvo {

int productCode() { return LINECAST_PRODUCT_CODE; }
QString productName() { return QStringLiteral(LINECAST_PRODUCT_NAME); }
QString productVersion() { return QStringLiteral(LINECAST_PRODUCT_VERSION); }
QString productFullVersion() { return QStringLiteral(LINECAST_PRODUCT_FULL_VERSION); }
QString organizationName() { return QStringLiteral(LINECAST_ORGANIZATION_NAME); }

} // namespace Norvo
