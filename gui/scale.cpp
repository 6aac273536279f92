#include "scale.h"

#include "gui/application_link.h"
#include "gui/fake_disabled.h"
#include "gui/log.h"
#include "gui/norvo_style.h"
#include "gui/widget_properties.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace Norvo::Style {
namespace {

ScreenFactsSource g_screenSource = nullptr;
// The last unrounded default scale; below 0 until the first call.
double g_defaultScaleCache = -1.0;

// Rounds to quarter steps up to 2 and to half steps above.
double stepRounded(double value)
{
    if (value > 2.0)
        return std::trunc(2.0 * value + 0.5) / 2.0;
    const double quarters = 4.0 * value;
    return (quarters < 0 ? std::trunc(quarters - 0.5) : std::trunc(quarters + 0.5)) / 4.0;
}

// ---- saved designed values ----------------------------------------------------------

// A designed length scaled; negative lengths are the style's default and
// stay as they are.
int scaledLength(int designed, double scale) { return designed < 0 ? designed : truncScaled(designed, scale); }

QSize scaledSize(QSize designed, double scale)
{
    return QSize(std::min(truncScaled(designed.width(), scale), QWIDGETSIZE_MAX),
                 std::min(truncScaled(designed.height(), scale), QWIDGETSIZE_MAX));
}

// The designed value of a size: the saved one, or (when the object is scaled
// for the first time with a scale other than 1 and the current value is
// worth keeping) the current one, saved now. Nothing when neither applies.
template <typename T, typename Keep>
std::optional<T> designedValue(QObject* object, const char* name, const T& current, double scale, Keep worthKeeping)
{
    const QVariant saved = object->property(name);
    if (saved.isValid())
        return saved.value<T>();
    if (scale == 1.0 || !worthKeeping(current))
        return std::nullopt;
    object->setProperty(name, QVariant::fromValue(current));
    return current;
}

void scaleWidgetSize(QWidget* widget, double scale)
{
    const QLayout::SizeConstraint c = widget->layout() ? widget->layout()->sizeConstraint()
                                                       : QLayout::SetDefaultConstraint;
    if (c != QLayout::SetMinimumSize && c != QLayout::SetMinAndMaxSize) {
        if (auto size = designedValue(widget, Property::MinSizeScaled, widget->minimumSize(), scale,
                                      [](QSize s) { return s != QSize(0, 0); }))
            widget->setMinimumSize(scaledSize(*size, scale));
    }
    if (c != QLayout::SetMaximumSize && c != QLayout::SetMinAndMaxSize) {
        if (auto size = designedValue(widget, Property::MaxSizeScaled, widget->maximumSize(), scale,
                                      [](QSize s) { return s != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }))
            widget->setMaximumSize(scaledSize(*size, scale));
    }
}

// A spacing of the layout, through its getter and setter.
template <typename Get, typename Set>
void scaleSpacing(QLayout* layout, const char* name, double scale, Get get, Set set, bool keepZero = true)
{
    const auto keep = [keepZero](int v) { return keepZero || v != 0; };
    if (auto designed = designedValue(layout, name, get(), scale, keep))
        set(scaledLength(*designed, scale));
}

// Minimum row heights (or column widths) of a grid, saved as one text of
// decimal numbers joined by ",". A saved text that no longer matches the
// number of rows leaves the rows alone.
void scaleGridLines(QGridLayout* grid, const char* name, double scale, int count, int (QGridLayout::*get)(int) const,
                    void (QGridLayout::*set)(int, int))
{
    const QVariant saved = grid->property(name);
    if (saved.isValid()) {
        const QStringList parts = saved.toString().split(QLatin1Char(','));
        if (parts.size() != count)
            return;
        for (int i = 0; i < count; ++i)
            (grid->*set)(i, truncScaled(parts[i].toInt(), scale));
        return;
    }
    if (scale == 1.0)
        return;
    QStringList designed;
    for (int i = 0; i < count; ++i) {
        const int length = (grid->*get)(i);
        designed << QString::number(length);
        (grid->*set)(i, truncScaled(length, scale));
    }
    grid->setProperty(name, designed.join(QLatin1Char(',')));
}

void scaleMargins(QLayout* layout, double scale)
{
    const QMargins m = layout->contentsMargins();
    const QRect current(m.left(), m.top(), m.right(), m.bottom());
    auto designed = designedValue(layout, Property::MarginsScaled, current, scale,
                                  [](const QRect& r) { return r != QRect(0, 0, 0, 0); });
    if (designed)
        layout->setContentsMargins(truncScaled(designed->x(), scale), truncScaled(designed->y(), scale),
                                   truncScaled(designed->width(), scale), truncScaled(designed->height(), scale));
}

void scaleOwnLayoutSizes(QLayout* layout, double scale)
{
    scaleMargins(layout, scale);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        scaleSpacing(grid, Property::VSpacingScaled, scale, [grid] { return grid->verticalSpacing(); },
                     [grid](int v) { grid->setVerticalSpacing(v); });
        scaleSpacing(grid, Property::HSpacingScaled, scale, [grid] { return grid->horizontalSpacing(); },
                     [grid](int v) { grid->setHorizontalSpacing(v); });
        scaleGridLines(grid, Property::MinRowScaled, scale, grid->rowCount(), &QGridLayout::rowMinimumHeight,
                       &QGridLayout::setRowMinimumHeight);
        scaleGridLines(grid, Property::MinColumnScaled, scale, grid->columnCount(), &QGridLayout::columnMinimumWidth,
                       &QGridLayout::setColumnMinimumWidth);
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        scaleSpacing(form, Property::VSpacingScaled, scale, [form] { return form->verticalSpacing(); },
                     [form](int v) { form->setVerticalSpacing(v); });
        scaleSpacing(form, Property::HSpacingScaled, scale, [form] { return form->horizontalSpacing(); },
                     [form](int v) { form->setHorizontalSpacing(v); });
    } else {
        scaleSpacing(layout, Property::SpacingScaled, scale, [layout] { return layout->spacing(); },
                     [layout](int v) { layout->setSpacing(v); }, false);
    }
}

// What QApplication::setStyle does for a new style, done for the style that
// is installed already: every polished widget and the application are
// polished afresh and told that the style changed.
void repolishInstalledStyle(QStyle* style)
{
    QList<QPointer<QWidget>> polished;
    for (QWidget* w : QApplication::allWidgets())
        if (w->windowType() != Qt::Desktop && w->testAttribute(Qt::WA_WState_Polished) && w->style() == style)
            polished << w;
    for (const QPointer<QWidget>& w : polished)
        if (w)
            style->unpolish(w);
    style->unpolish(qApp);
    style->polish(qApp);
    for (const QPointer<QWidget>& w : polished) {
        if (!w)
            continue;
        style->polish(w);
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(w, &changed);
        w->update();
    }
}

} // namespace

double currentStyleScale()
{
    const auto* style = qobject_cast<const NorvoStyle*>(QApplication::style());
    return style ? style->scale() : 1.0;
}

// ---- the scale a screen allows ------------------------------------------------------

ScreenFacts primaryScreenFacts()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->virtualSize(), screen->logicalDotsPerInch()};
}

void setScreenFactsSource(ScreenFactsSource source)
{
    g_screenSource = source;
    g_defaultScaleCache = -1.0;
}

ScreenFacts screenFacts() { return g_screenSource ? g_screenSource() : primaryScreenFacts(); }

double screenFactor(QSize virtualSize)
{
    const double f = std::clamp(std::min(virtualSize.width() / 900.0, virtualSize.height() / 500.0), 1.0, 3.0);
    return f <= 2.0 ? std::trunc(4.0 * f + 0.5) / 4.0 : std::trunc(2.0 * f + 0.5) / 2.0;
}

double defaultScaleFor(const ScreenFacts& screen, double& cache)
{
    if (cache < 0)
        cache = std::trunc(screen.logicalDpi) / kBaseDpi;
    const double d = cache < 1.0 ? 1.0 : cache;
    const double r = std::min(screenFactor(screen.virtualSize), d);
    cache = r;
    return stepRounded(r);
}

double defaultScale() { return defaultScaleFor(screenFacts(), g_defaultScaleCache); }

double boundStyleScale(double requested, double factor, double fallback)
{
    const double wanted = std::isfinite(requested) && requested > 0 ? requested : fallback;
    return std::clamp(wanted, kMinimumScale, std::max(factor, kMinimumScale));
}

// ---- installing a style ---------------------------------------------------------------

void setupStyle(QStyle* style)
{
    const double stored = applicationSetting(QStringLiteral("UIScale"), defaultScale()).toDouble();
    setStyleScaled(style, stored);
}

void setStyleScaled(QStyle* style, double scale)
{
    if (!style)
        return;
    // A style outside the family keeps no scale and draws unscaled: the
    // widgets and the font follow the style, so they stay unscaled too.
    auto* norvo = qobject_cast<NorvoStyle*>(style);
    const double s = norvo ? boundStyleScale(scale, screenFactor(screenFacts().virtualSize), defaultScale()) : 1.0;
    QGuiApplication::setDesktopSettingsAware(false);
    if (norvo)
        norvo->setScale(s);
    // Palettes made from the old style go, those of disabled children of a
    // fake-disabled widget too.
    for (QWidget* w : QApplication::allWidgets()) {
        setFakeDisabled(w, FakeDisabledOff, false);
        clearFakePalette(w, false);
    }
    QApplication::setPalette(style->standardPalette());
    QPixmapCache::clear(); // every cached picture was drawn at the old scale
    if (QApplication::style() == style)
        repolishInstalledStyle(style);
    else
        QApplication::setStyle(style); // polishes the application: the font follows the scale
    for (QWidget* w : QApplication::topLevelWidgets())
        scaleWidget(w, true, s);
    qCDebug(lcGui, "setStyleScaled: style %s installed at scale %g", qPrintable(style->objectName()), s);
    notifyStyleScaleApplied(s);
}

// ---- rescaling widgets, layouts and the font ----------------------------------------

void scaleWidget(QWidget* widget, bool recursive, double scale)
{
    if (!widget)
        return;
    if (!hasProperty(widget, Property::IgnoreScale))
        scaleWidgetSize(widget, scale);
    for (QObject* child : widget->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) {
            if (recursive)
                scaleWidget(w, true, scale);
        } else if (auto* layout = qobject_cast<QLayout*>(child)) {
            scaleLayout(layout, scale);
        }
    }
}

void scaleWidget(QWidget* widget, bool recursive)
{
    if (const auto* style = qobject_cast<const NorvoStyle*>(QApplication::style()))
        scaleWidget(widget, recursive, style->scale());
}

void scaleLayout(QLayout* layout, double scale)
{
    if (!layout)
        return;
    if (!hasProperty(layout, Property::IgnoreScale))
        scaleOwnLayoutSizes(layout, scale);
    for (QObject* child : layout->children())
        if (auto* inner = qobject_cast<QLayout*>(child))
            scaleLayout(inner, scale);
    layout->invalidate();
}

void scaleApplicationFont(QApplication* application)
{
    if (!application)
        return;
    const double k = currentStyleScale();
    if (!hasProperty(application, Property::FontSizeScaled))
        application->setProperty(Property::FontSizeScaled, 12);
    QFont font = QApplication::font();
    font.setPixelSize(std::max(1, truncScaled(application->property(Property::FontSizeScaled).toInt(), k)));
    QApplication::setFont(font);
}

} // namespace Norvo::Style
