#pragma once
// Pictures of the styles' resource folders, loaded at the current UI scale
// and kept in QPixmapCache (the cache is cleared whenever the scale changes,
// and the keys hold the style folder, so styles never share entries).

#include <QCursor>
#include <QPixmap>
#include <QSize>
#include <QString>

class QStyleOption;
class QSvgRenderer;

namespace Norvo::Style {

// Makes the library's compiled-in resource tree known to Qt, once per
// process; true when this call did it.
bool registerStyleResources();

// The "ResourcePath" of the application's style (empty when it has none).
QString applicationStylePath();

// A name taken as it is rather than inside a style folder: empty, or
// starting with '$', '/', ':' or '\', or with ':' as its second character.
bool isAbsoluteStyleName(const QString& name);
// Such a name as it is; otherwise the application style's folder + name.
QString styleFilePath(const QString& name);

// The QPixmapCache key of a drawn element. `option` must not be null.
QString pixmapCacheKey(const QString& prefix, const QStyleOption* option, const QSize& size);

// An SVG (by its ".svg" ending, any letter case) or raster picture at the
// current scale; with a valid size, at that size and scale 1. False, with
// `pixmap` untouched for a missing or broken SVG, when nothing was loaded.
bool loadScaledPixmap(QPixmap& pixmap, const QString& path, QSize size = QSize(-1, -1));
// The SVG at `size` (its own size when a component is below 1) times scale.
QPixmap renderSvgPixmap(QSvgRenderer& renderer, QSize size, double scale);
// At scale 1.0 the file as it is; otherwise resized smoothly to size x scale,
// or without a size (a component below 1) to its height x scale keeping the
// aspect ratio.
QPixmap loadRasterPixmap(const QString& path, QSize size, double scale);

QPixmap pixmapWithOpacity(const QPixmap& pixmap, double opacity);

// A cursor from ":/cursors/<name>" with its hot spot (not scaled); the arrow
// cursor when the picture is missing.
QCursor loadCursor(const char* name, int hotX, int hotY, QSize size);

} // namespace Norvo::Style
