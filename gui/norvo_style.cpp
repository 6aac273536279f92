/*
 * Sets up the style and its two named variants, each giving itself an object name and a resource
 * path built from that name, and supplies fixed spacings between kinds of controls.
 */
#include "norvo_style.h"

#include "gui/resources.h"
#include "gui/widget_properties.h"

#include <QVariant>

namespace Norvo::Style {

NorvoStyle::NorvoStyle()
{
    setStyleName("NorvoStyle");
    registerStyleResources();
}

// The palette caches go with the style; the animated progress bars are only
// forgotten.
NorvoStyle::~NorvoStyle() = default;

void NorvoStyle::setStyleName(const char* name)
{
    setObjectName(QLatin1String(name));
    // The name "DarkStyle" gives the path ":/Styles/DarkStyle/".
    setProperty(Property::ResourcePath, QStringLiteral(":/Styles/%1/").arg(QLatin1String(name)));
}

int NorvoStyle::styleKind() const { return 0; }

// Rules are tried in order and the first match wins. Anything before a button box gets 11, a label
// before a line edit 6, and a check box above a radio button 2; pairs that no rule matches get 6.
int NorvoStyle::layoutSpacing(QSizePolicy::ControlType control1, QSizePolicy::ControlType control2,
                              Qt::Orientation orientation, const QStyleOption*, const QWidget*) const
{
    using P = QSizePolicy;
    const bool horizontal = orientation == Qt::Horizontal;
    const auto either = [&](P::ControlTypes types) { return (types & control1) || (types & control2); };
    if (control2 == P::ButtonBox)
        return 11;
    if (either(P::ButtonBox | P::PushButton))
        return horizontal ? 10 : 9;
    if (control1 == P::Label
        && (P::ControlTypes(P::DefaultType | P::CheckBox | P::ComboBox | P::Label | P::LineEdit | P::RadioButton
                            | P::Slider | P::SpinBox | P::ToolButton)
            & control2))
        return 6;
    if ((control1 == P::CheckBox && (control2 == P::CheckBox || control2 == P::RadioButton))
        || (control1 == P::RadioButton && control2 == P::CheckBox))
        return horizontal ? 8 : 2;
    if (control1 == P::RadioButton && control2 == P::RadioButton)
        return horizontal ? 8 : 1;
    if (horizontal && (control2 == P::CheckBox || control2 == P::RadioButton))
        return 8;
    if (either(P::Frame | P::GroupBox | P::TabWidget))
        return 11;
    return 6;
}

DarkStyle::DarkStyle() { setStyleName("DarkStyle"); }

MidStyle::MidStyle() { setStyleName("MidStyle"); }

} // namespace Norvo::Style
