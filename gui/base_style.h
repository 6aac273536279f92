#pragma once
// The common root of the library's widget styles. It holds no data; it only
// tells the two style families apart.

#include <QCommonStyle>

namespace Norvo::Style {

class BaseStyle : public QCommonStyle {
public:
    // 0 for the classic family (NorvoStyle, DarkStyle, MidStyle), 1 for the
    // Modern family.
    virtual int styleKind() const = 0;
};

} // namespace Norvo::Style
