#pragma once
// The library's earlier style: the platform's own style with horizontal
// sliders drawn from skin pictures of ":/OldStyle/". Not one of the
// NorvoStyle family: no palettes, no scale, no extended colours.

#include <QProxyStyle>

namespace Norvo::Style {

class NorvoOldStyle : public QProxyStyle {
public:
    NorvoOldStyle();

    QString resourcePath() const;
};

} // namespace Norvo::Style
