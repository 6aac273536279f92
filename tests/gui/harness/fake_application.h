#pragma once
// Stand-ins for what the style library reads of the application and of the
// screen: a link with settings, product and a record of the scales applied,
// and a screen of a chosen size and resolution. Both are put in place while
// the object lives.

#include "gui/application_link.h"
#include "gui/scale.h"

#include <QList>
#include <QVariantMap>

namespace Norvo::GuiTest {

class FakeApplication : public Style::ApplicationLink {
public:
    FakeApplication() { Style::setApplicationLink(this); }
    ~FakeApplication() override { Style::setApplicationLink(nullptr); }
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    QVariant settingValue(const QString& key, const QVariant& defaultValue) const override
    {
        return settings.value(key, defaultValue);
    }
    void styleScaleApplied(double scale) override { applied << scale; }
    int productCode() const override { return code; }
    QString productName() const override { return name; }

    QVariantMap settings;
    QList<double> applied;
    int code = 56;
    QString name = QStringLiteral("Linecast");
};

// The screen the default scale and the scale bound are computed for.
class FakeScreen {
public:
    FakeScreen(QSize size, double dpi)
    {
        facts() = {size, dpi};
        Style::setScreenFactsSource(&FakeScreen::source);
    }
    ~FakeScreen() { Style::setScreenFactsSource(nullptr); }
    FakeScreen(const FakeScreen&) = delete;
    FakeScreen& operator=(const FakeScreen&) = delete;

private:
    static Style::ScreenFacts& facts()
    {
        static Style::ScreenFacts f;
        return f;
    }
    static Style::ScreenFacts source() { return facts(); }
};

} // namespace Norvo::GuiTest
