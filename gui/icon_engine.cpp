/*
 * Builds style icons from picture files named by a prefix plus mode endings. iconByPrefixAbs picks
 * the SVG set when "-normal.svg" exists and the PNG sets otherwise. loadIconForEngine runs it over
 * the application style's folder and then over the folders that style borrows from.
 * StyleIconEngine keeps the result with the style path and scale it was loaded at, and checks both
 * before every paint, size or pixmap request. styleIcon wraps relative names in that engine, and
 * NorvoStyle::standardIcon maps a fixed table of standard pixmaps to such names.
 */
#include "icon_engine.h"

#include "gui/norvo_style.h"
#include "gui/resources.h"
#include "gui/scale.h"
#include "gui/widget_properties.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace Norvo::Style {
namespace {

QString applicationStyleName()
{
    const QStyle* style = QApplication::style();
    return style ? style->objectName() : QString();
}

// The picture of an SVG file at the current scale; null when the file is
// missing or unreadable (`unreadable` tells which).
QPixmap svgPicture(const QString& path, QSize size, double scale, bool* unreadable = nullptr)
{
    if (unreadable)
        *unreadable = false;
    // A missing file leaves `unreadable` false; only a file that exists and fails to parse sets
    // it.
    if (!QFile::exists(path))
        return QPixmap();
    QSvgRenderer renderer;
    if (!renderer.load(path)) {
        if (unreadable)
            *unreadable = true;
        return QPixmap();
    }
    return renderSvgPixmap(renderer, size, scale);
}

QPixmap orElse(const QPixmap& pixmap, const QPixmap& other) { return pixmap.isNull() ? other : pixmap; }

// The pictures of one state of an icon ("-normal" or "-checked" endings):
// hovered borrows from normal and clicked from hovered; a missing disabled
// picture is the normal one at a quarter opacity when `fade` is set, else
// left out. Returns the clicked picture.
template <typename Picture>
QPixmap addState(QIcon& icon, QIcon::State state, const QPixmap& normal, const char* stem, const char* extension,
                 Picture picture, bool fade)
{
    // Example: stem "-normal", mode "-hovered" and extension ".svg" give "-normal-hovered.svg",
    // which `picture` appends to the icon's prefix.
    const auto ending = [&](const char* mode) { return QByteArray(stem) + mode + extension; };
    const QPixmap hovered = orElse(picture(ending("-hovered")), normal);
    const QPixmap clicked = orElse(picture(ending("-clicked")), hovered);
    QPixmap disabled = picture(ending("-disabled"));
    if (disabled.isNull() && fade)
        disabled = pixmapWithOpacity(normal, 0.25);
    icon.addPixmap(normal, QIcon::Normal, state);
    icon.addPixmap(hovered, QIcon::Active, state);
    icon.addPixmap(clicked, QIcon::Selected, state);
    if (!disabled.isNull())
        icon.addPixmap(disabled, QIcon::Disabled, state);
    // The clicked picture is returned so that a caller without a checked set can show it as
    // Active/On.
    return clicked;
}

QIcon svgIconSet(const QString& prefix, QSize size, double scale, bool warn)
{
    // Only the two base pictures pass `unreadable`; addState calls this with one argument, so an
    // unparsable mode picture simply counts as missing.
    const auto picture = [&](const QByteArray& ending, bool* unreadable = nullptr) {
        return svgPicture(prefix + QLatin1String(ending), size, scale, unreadable);
    };
    QIcon icon;
    bool unreadable = false;
    const QPixmap normal = picture("-normal.svg", &unreadable);
    // iconByPrefixAbs comes here only when "-normal.svg" exists, so a null picture means the file
    // failed to parse.
    if (normal.isNull()) {
        if (warn)
            qWarning("Style::iconByPrefixAbsSvg('%s') is failed\n", qUtf8Printable(prefix + "-normal.svg"));
        return icon;
    }
    const QPixmap clicked = addState(icon, QIcon::Off, normal, "-normal", ".svg", picture, true);
    const QPixmap checked = picture("-checked.svg", &unreadable);
    if (checked.isNull()) {
        // Warns only when a checked file exists but cannot be parsed. Having no checked file is
        // the ordinary case, and the Off set's clicked picture then serves as Active/On.
        if (unreadable && warn)
            qWarning("Style::iconByPrefixAbsSvg('%s') is failed\n", qUtf8Printable(prefix + "-checked.svg"));
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
        return icon;
    }
    addState(icon, QIcon::On, checked, "-checked", ".svg", picture, true);
    return icon;
}

QIcon rasterIconSet(const QString& prefix, QSize size, double scale, bool warn)
{
    const auto picture = [&](const QByteArray& ending) {
        return loadRasterPixmap(prefix + QLatin1String(ending), size, scale);
    };
    QIcon icon;
    // The older set: no Selected picture, the clicked one shows as Active/On.
    const QPixmap older = picture(".png");
    if (!older.isNull()) {
        const QPixmap hovered = orElse(picture("-hover.png"), older);
        icon.addPixmap(older, QIcon::Normal, QIcon::Off);
        icon.addPixmap(hovered, QIcon::Active, QIcon::Off);
        icon.addPixmap(orElse(picture("-clicked.png"), hovered), QIcon::Active, QIcon::On);
        const QPixmap disabled = picture("-disabled.png");
        if (!disabled.isNull())
            icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
        return icon;
    }
    const QPixmap normal = picture("-normal.png");
    if (normal.isNull()) {
        if (warn)
            qWarning("Style::iconByPrefixAbs('%s') is failed\n", qUtf8Printable(prefix + "-normal.*"));
        return icon;
    }
    // fade is off for raster sets, so a missing disabled picture is not added.
    const QPixmap clicked = addState(icon, QIcon::Off, normal, "-normal", ".png", picture, false);
    const QPixmap checked = picture("-checked.png");
    if (checked.isNull())
        icon.addPixmap(clicked, QIcon::Active, QIcon::On);
    else
        addState(icon, QIcon::On, checked, "-checked", ".png", picture, false);
    return icon;
}

QIcon iconOfFolder(const char* folder, const QString& name, QSize size)
{
    return iconByPrefixAbs(QLatin1String(folder) + name, size, false);
}

} // namespace

QIcon iconByPrefixAbs(const QString& prefix, QSize size, bool warn)
{
    if (prefix.isEmpty()) {
        if (warn)
            qWarning("Style::iconByPrefixAbs(''): no icon name");
        return QIcon();
    }
    const double scale = currentStyleScale();
    // The choice rests on that one file: if it exists but fails to parse, the result is a null
    // icon and the PNG sets are not tried.
    if (QFile::exists(prefix + QLatin1String("-normal.svg")))
        return svgIconSet(prefix, size, scale, warn);
    return rasterIconSet(prefix, size, scale, warn);
}

QIcon loadIconForEngine(const QString& name, QSize size)
{
    QIcon icon = iconByPrefixAbs(applicationStylePath() + name, size, false);
    // An empty name (no style) matches none of the names below and ends at the NorvoStyle folder.
    QString styleName = applicationStyleName();
    // The shadow styles take their icons from the flat style they shade;
    // what that one lacks is looked up as for it.
    if (styleName == QLatin1String("ModernDarkShadow") || styleName == QLatin1String("ModernMidShadow")) {
        // The result from the shadow style's own folder is replaced by the shaded style's result.
        // styleName changes only when that folder also lacks the icon, so the branches below then
        // run as for that style. Example: ModernMidShadow without the icon in ModernGray then
        // tries DarkStyle, MidStyle and NorvoStyle.
        icon = iconOfFolder(":/Styles/ModernGray/", name, size);
        if (icon.isNull())
            styleName = QStringLiteral("ModernGray");
    } else if (styleName == QLatin1String("ModernLightShadow")) {
        icon = iconOfFolder(":/Styles/ModernStyle/", name, size);
        if (icon.isNull())
            styleName = QStringLiteral("ModernStyle");
    }
    if (icon.isNull() && styleName == QLatin1String("ModernGray")) {
        icon = iconOfFolder(":/Styles/DarkStyle/", name, size);
        if (icon.isNull())
            icon = iconOfFolder(":/Styles/MidStyle/", name, size);
    }
    if (icon.isNull() && styleName == QLatin1String("ModernStyle"))
        icon = iconOfFolder(":/Styles/NorvoStyle/", name, size);
    if (icon.isNull() && styleName == QLatin1String("MidStyle"))
        icon = iconOfFolder(":/Styles/DarkStyle/", name, size);
    // The common last fallback; a style named NorvoStyle has none past its own folder.
    if (icon.isNull() && styleName != QLatin1String("NorvoStyle"))
        icon = iconOfFolder(":/Styles/NorvoStyle/", name, size);
    if (icon.isNull())
        qWarning("Style::loadIconForEngine('%s') is failed\n", qUtf8Printable(name));
    return icon;
}

// Records the folder path and scale the pictures were loaded with, for reloadWhenStale to compare.
StyleIconEngine::StyleIconEngine(const QString& name, QSize size)
    : resourcePath_(applicationStylePath()), name_(name), icon_(loadIconForEngine(name, size)),
      scale_(currentStyleScale()), size_(size)
{
}

void StyleIconEngine::reloadWhenStale()
{
    const QString path = applicationStylePath();
    const double scale = currentStyleScale();
    // Both are compared exactly, so any change of path or scale reloads, and an unchanged pair
    // costs only these two reads.
    if (path == resourcePath_ && scale == scale_)
        return;
    resourcePath_ = path;
    scale_ = scale;
    // Reloads with the size given at construction, not any size asked for later.
    icon_ = loadIconForEngine(name_, size_);
}

void StyleIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    reloadWhenStale();
    icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize StyleIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    reloadWhenStale();
    return icon_.actualSize(size, mode, state);
}

QPixmap StyleIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    reloadWhenStale();
    return icon_.pixmap(size, mode, state);
}

// The clone starts with the same loaded icon and stamps, so it reloads only after a later change.
QIconEngine* StyleIconEngine::clone() const { return new StyleIconEngine(*this); }

QIcon styleIcon(const QString& name, QSize size)
{
    // Absolute names load once, with warnings, and do not follow later style changes.
    if (isAbsoluteStyleName(name))
        return iconByPrefixAbs(name, size, true);
    auto engine = std::make_unique<StyleIconEngine>(name, size);
    // A null lookup frees the engine and returns a plain null icon; otherwise QIcon takes
    // ownership of the engine.
    if (engine->icon().isNull())
        return QIcon();
    return QIcon(engine.release());
}

namespace {

struct StandardIconPrefix {
    QStyle::StandardPixmap id;
    const char* prefix;
};

// Prefixes are relative to a style folder; standard pixmaps not listed here go straight to
// QCommonStyle.
constexpr StandardIconPrefix standardIconPrefixes[] = {
    {QStyle::SP_MessageBoxInformation, "std/MessageBoxInformation"},
    {QStyle::SP_MessageBoxWarning, "std/MessageBoxWarning"},
    {QStyle::SP_MessageBoxCritical, "std/MessageBoxCritical"},
    {QStyle::SP_MessageBoxQuestion, "std/MessageBoxQuestion"},
    {QStyle::SP_FileDialogToParent, "std/to_parent"},
    {QStyle::SP_FileDialogNewFolder, "std/new_folder"},
    {QStyle::SP_FileDialogDetailedView, "std/view_detail"},
    {QStyle::SP_FileDialogContentsView, "std/view_thumb"},
    {QStyle::SP_FileDialogListView, "std/view_list"},
    {QStyle::SP_ArrowBack, "std/arrow_back"},
    {QStyle::SP_ArrowForward, "std/arrow_forward"},
};

} // namespace

QIcon NorvoStyle::standardIcon(StandardPixmap id, const QStyleOption* option, const QWidget* widget) const
{
    for (const auto& entry : standardIconPrefixes) {
        if (entry.id != id)
            continue;
        const QString prefix = QLatin1String(entry.prefix);
        const QIcon icon = styleIcon(prefix, QSize(-1, -1));
        // An entry whose icon no folder has falls back to QCommonStyle's icon through the break.
        if (icon.isNull())
            break;
        // The button remembers its icon's name, so that a later polish by
        // another style finds the icon in that style's folders.
        if (auto* button = qobject_cast<QAbstractButton*>(const_cast<QWidget*>(widget)))
            button->setProperty(Property::Icon, prefix);
        return icon;
    }
    return QCommonStyle::standardIcon(id, option, widget);
}

QPixmap NorvoStyle::standardPixmap(StandardPixmap id, const QStyleOption* option, const QWidget* widget) const
{
    return QCommonStyle::standardPixmap(id, option, widget);
}

} // namespace Norvo::Style
