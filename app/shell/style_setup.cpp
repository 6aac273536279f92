/*
 * Connects the style library to the application through a link object that reads settings, reports
 * the product and stores the scale the library applies before announcing the change. Setup drops
 * any earlier link before it installs a new link and the style; release detaches the link from the
 * library before deleting it.
 */
#include "style_setup.h"

#include "app/shell/application.h"
#include "gui/application_link.h"
#include "gui/scale.h"
#include "gui/style_factory.h"
#include "kernel/product.h"

namespace Norvo {
namespace {

// What the style library reads of the application and calls back.
class ShellStyleLink : public Style::ApplicationLink {
public:
    explicit ShellStyleLink(NorvoApplication* app) : app_(app) {}

    QVariant settingValue(const QString& key, const QVariant& defaultValue) const override
    {
        return app_->settingsGroup(QString()).value(key, defaultValue);
    }
    void styleScaleApplied(double scale) override
    {
        app_->setStyleScale(scale);
        // The scale is stored first, so whatever reacts to the change reads the new value.
        app_->emitStyleChanged();
    }
    int productCode() const override { return Norvo::productCode(); }
    QString productName() const override { return Norvo::productName(); }

private:
    NorvoApplication* app_;
};

ShellStyleLink* g_link = nullptr;

} // namespace

void setUpApplicationStyle(NorvoApplication* app)
{
    // Calling setup twice leaves one link installed, and the earlier one is deleted.
    releaseApplicationStyle();
    g_link = new ShellStyleLink(app);
    Style::setApplicationLink(g_link);
    Style::setupStyle(Style::createStyle(QStringLiteral("NorvoStyle")));
}

void releaseApplicationStyle()
{
    // The library is detached before the delete, so it never calls back into a freed link.
    Style::setApplicationLink(nullptr);
    delete g_link;
    g_link = nullptr;
}

} // namespace Norvo
