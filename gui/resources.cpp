/*
 * Loads the style pictures from resource folders and files, caches them in QPixmapCache, and
 * builds the derived pictures: cursors, faded copies and a checkerboard. loadScaledPixmap is the
 * single loader: it picks the SVG or raster path by the file's ending and chooses the scale.
 * NorvoStyle::loadPixmap puts a cache lookup and a chain of fallback folders in front of it. Every
 * picture the style finds is stored under its own folder's key, whichever folder supplied it.
 */
#include "resources.h"

#include "gui/log.h"
#include "gui/norvo_style.h"
#include "gui/widget_properties.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QSvgRenderer>

// The resource tree is compiled into this static library; its registration
// function lives in the global namespace.
static void initStyleResources() { Q_INIT_RESOURCE(styles); }

namespace Norvo::Style {
namespace {

// A size is given when both components are at least 1; otherwise the
// picture's own size is meant.
bool isGivenSize(QSize size) { return size.width() >= 1 && size.height() >= 1; }

} // namespace

bool registerStyleResources()
{
    // The flag is static, so only the first call registers the tree; later calls return false.
    static bool registered = false;
    if (registered)
        return false;
    initStyleResources();
    registered = true;
    return true;
}

QString applicationStylePath()
{
    const QStyle* style = QApplication::style();
    return style ? style->property(Property::ResourcePath).toString() : QString();
}

bool isAbsoluteStyleName(const QString& name)
{
    // An empty name counts as absolute, so styleFilePath returns it empty rather than as the bare
    // style folder.
    if (name.isEmpty())
        return true;
    const QChar first = name.at(0);
    // The second-character test matches drive-letter paths such as "C:".
    return first == QLatin1Char('$') || first == QLatin1Char('/') || first == QLatin1Char(':')
        || first == QLatin1Char('\\') || (name.size() > 1 && name.at(1) == QLatin1Char(':'));
}

QString styleFilePath(const QString& name) { return isAbsoluteStyleName(name) ? name : applicationStylePath() + name; }

QString pixmapCacheKey(const QString& prefix, const QStyleOption* option, const QSize& size)
{
    int activeSubControls = 0;
    // Only complex options with a version above 0 are cast; every other option puts 0 in this part
    // of the key.
    if (option->type >= QStyleOption::SO_Complex && option->version > 0)
        activeSubControls = static_cast<int>(static_cast<const QStyleOptionComplex*>(option)->activeSubControls);
    return QString::asprintf("%s-%d-%d-%d-%lld-%dx%d", prefix.toLatin1().constData(), static_cast<int>(option->state),
                             static_cast<int>(option->direction), activeSubControls,
                             static_cast<long long>(option->palette.cacheKey()), size.width(), size.height());
}

QPixmap renderSvgPixmap(QSvgRenderer& renderer, QSize size, double scale)
{
    // A size such as (-1,-1) falls back to the SVG's own default size before scaling.
    QSize target = isGivenSize(size) ? size : renderer.defaultSize();
    target = QSize(truncScaled(target.width(), scale), truncScaled(target.height(), scale));
    QImage image(target, QImage::Format_ARGB32);
    // QImage memory starts uninitialised; the fill keeps the areas the SVG does not paint
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap loadRasterPixmap(const QString& path, QSize size, double scale)
{
    QPixmap pixmap(path);
    if (scale == 1.0 || pixmap.isNull())
        return pixmap;
    if (isGivenSize(size))
        return pixmap.scaled(truncScaled(size.width(), scale), truncScaled(size.height(), scale),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // scaledToHeight keeps the aspect ratio, so the width follows the scaled height.
    return pixmap.scaledToHeight(truncScaled(pixmap.height(), scale), Qt::SmoothTransformation);
}

bool loadScaledPixmap(QPixmap& pixmap, const QString& path, QSize size)
{
    // A given size is taken as the final pixel size, so the UI scale is not applied on top of it.
    const double scale = isGivenSize(size) ? 1.0 : currentStyleScale();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        // A missing file is an ordinary miss of a fallback chain; asking the
        // SVG renderer for it would print a warning.
        if (!QFile::exists(path))
            return false;
        QSvgRenderer renderer;
        if (!renderer.load(path))
            return false;
        pixmap = renderSvgPixmap(renderer, size, scale);
    } else {
        pixmap = loadRasterPixmap(path, size, scale);
    }
    // A raster file that fails to load leaves a null pixmap and gives false; a failed SVG returns
    // earlier and leaves `pixmap` as it was.
    return !pixmap.isNull();
}

QPixmap pixmapWithOpacity(const QPixmap& pixmap, double opacity)
{
    QImage image(pixmap.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Painting at this opacity into a transparent premultiplied image multiplies every pixel's
    // alpha by it.
    painter.setOpacity(opacity);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    return QPixmap::fromImage(image);
}

QCursor loadCursor(const char* name, int hotX, int hotY, QSize size)
{
    QPixmap pixmap;
    // One negative component discards both, so (16,-1) becomes (-1,-1) and the picture's own size
    // at the current scale is used.
    const QSize wanted = size.width() < 0 || size.height() < 0 ? QSize(-1, -1) : size;
    if (!loadScaledPixmap(pixmap, QStringLiteral(":/cursors/") + QLatin1String(name), wanted)) {
        qCDebug(lcGui, "loadCursor('%s'): no picture, arrow cursor used", name);
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(pixmap, hotX, hotY);
}

QString NorvoStyle::resourcePath() const { return property(Property::ResourcePath).toString(); }

bool NorvoStyle::loadPixmap(const char* name, QPixmap& pixmap) const
{
    // The key is the style's folder plus the name. It is also the first path tried.
    const QString key = resourcePath() + QLatin1String(name);
    if (QPixmapCache::find(key, &pixmap))
        return true;
    if (loadScaledPixmap(pixmap, key)) {
        QPixmapCache::insert(key, pixmap);
        return true;
    }
    // Folders this style borrows from, by the application style's name.
    QStringList fallbacks;
    const QStyle* appStyle = QApplication::style();
    const QString appName = appStyle ? appStyle->objectName() : QString();
    if (appName == QLatin1String("ModernGray") || appName == QLatin1String("MidStyle")
        || appName == QLatin1String("ModernDarkShadow"))
        fallbacks << QStringLiteral(":/Styles/DarkStyle/");
    fallbacks << QStringLiteral(":/Styles/NorvoStyle/");
    for (const QString& folder : fallbacks) {
        const QString path = folder + QLatin1String(name);
        // A fallback folder equal to the style's own path is skipped, because it was already
        // tried. A hit is cached under the style's key, so the next call finds it without walking
        // the chain.
        if (path != key && loadScaledPixmap(pixmap, path)) {
            QPixmapCache::insert(key, pixmap);
            return true;
        }
    }
    // Misses are not cached, so every call for a missing picture repeats the file lookups.
    qCDebug(lcGui, "loadPixmap('%s'): no folder has the picture", name);
    return false;
}

QPixmap NorvoStyle::emptyPattern(int cell) const
{
    const QString key = resourcePath() + QStringLiteral("emptyPattern_") + QString::number(cell);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // A cell below 1 uses S(3) instead. The key holds the raw cell, so 0 and -1 get separate cache
    // entries.
    const int n = cell < 1 ? S(3) : cell;
    QImage image(2 * n, 2 * n, QImage::Format_RGB32);
    const QRgb grey = qRgb(204, 204, 204);
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (y / n) % 2 != (x / n) % 2 ? grey : white;
    }
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace Norvo::Style
