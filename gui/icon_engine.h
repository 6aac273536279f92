#pragma once
// Icons from the styles' folders. An icon is named by a prefix relative to a
// style folder ("std/new_folder"); its pictures are the prefix plus an ending
// per mode and state:
//   "-normal.svg" Normal/Off, "-normal-hovered.svg" Active/Off,
//   "-normal-clicked.svg" Selected/Off, "-normal-disabled.svg" Disabled/Off,
//   "-checked.svg", "-checked-hovered.svg", "-checked-clicked.svg",
//   "-checked-disabled.svg" the same four with On,
// the same endings in ".png", and the older raster set ".png", "-hover.png",
// "-clicked.png", "-disabled.png". A missing picture borrows from its
// neighbour in that order (disabled: the normal one at a quarter opacity).
//
// A style that lacks an icon borrows it from other folders:
//   ModernDarkShadow, ModernMidShadow: ModernGray, else as ModernGray;
//   ModernLightShadow: ModernStyle, else as ModernStyle;
//   ModernGray: DarkStyle, then MidStyle, then NorvoStyle;
//   ModernStyle: NorvoStyle;  MidStyle: DarkStyle, then NorvoStyle;
//   DarkStyle: NorvoStyle.

#include <QIcon>
#include <QIconEngine>
#include <QSize>
#include <QString>

namespace Norvo::Style {

// An icon that follows the application style: it reloads its pictures when
// the style's folder or the UI scale has changed since it last loaded them.
class StyleIconEngine : public QIconEngine {
public:
    StyleIconEngine(const QString& name, QSize size);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;

    const QIcon& icon() const { return icon_; }

private:
    void reloadWhenStale();

    QString resourcePath_;
    QString name_;
    QIcon icon_;
    double scale_;
    QSize size_;
};

// An icon by folder-relative prefix through a StyleIconEngine, or by an
// absolute prefix (see styleFilePath) directly; null, with a warning, when
// no folder has it.
QIcon styleIcon(const QString& name, QSize size);

// The icon of the application style's folder, or of the folders it borrows
// from; null with a warning when none has it.
QIcon loadIconForEngine(const QString& name, QSize size);

// The icon whose pictures are `prefix` plus the endings above, at the
// current scale (an explicit size is scaled too). `warn`: say so when no
// picture set is found or a present SVG cannot be read.
QIcon iconByPrefixAbs(const QString& prefix, QSize size, bool warn);

} // namespace Norvo::Style
