#pragma once
// A spy over a style of the NorvoStyle family: it records every drawing and
// measuring call made on it, nested ones included (a look that draws through
// its own virtual operations or through proxy() calls back into the spy),
// with its depth, so that tests can check which element, text or picture a
// look chose without depending on the installed fonts. Optionally it swaps
// the style's palettes for the colour-coded fixture palettes.
//
//   auto* spy = installNew<StyleSpy<NorvoStyle>>();
//   spy->drawControl(QStyle::CE_PushButton, &option, canvas.painter());
//   EXPECT_EQ(spy->texts(), QStringList{"OK"});

#include "fixture_colours.h"
#include "gui/norvo_style.h"

#include <QPainter>
#include <QStyleOption>

#include <vector>

namespace Norvo::GuiTest {

struct StyleCall {
    enum Kind {
        Primitive,
        Control,
        ComplexControl,
        ItemText,
        ItemPixmap,
        SubElementRect,
        SubControlRect,
        PixelMetric,
        StyleHint,
        SizeFromContents,
    };
    Kind kind;
    int element;  // the element, control, metric, hint or contents type
    int depth;    // 0 for the outermost call
    QRect rect;   // the option's rectangle, or the item's
    QString text; // drawItemText
    QPixmap pixmap;
    int flags = 0;  // alignment flags of an item, sub-control of a rectangle
};

template <typename Base>
class StyleSpy : public Base {
public:
    using Base::Base;

    // Recorded calls, in order of entry.
    std::vector<StyleCall>& calls() const { return calls_; }
    void clear() const { calls_.clear(); }
    // Texts and pictures handed to drawItemText / drawItemPixmap.
    QStringList texts() const
    {
        QStringList out;
        for (const StyleCall& c : calls_)
            if (c.kind == StyleCall::ItemText)
                out << c.text;
        return out;
    }
    std::vector<StyleCall> callsOf(StyleCall::Kind kind) const
    {
        std::vector<StyleCall> out;
        for (const StyleCall& c : calls_)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    // The calls of one kind that the outermost call made itself (depth 1).
    std::vector<StyleCall> directCallsOf(StyleCall::Kind kind) const
    {
        std::vector<StyleCall> out;
        for (const StyleCall& c : calls_)
            if (c.kind == kind && c.depth == 1)
                out.push_back(c);
        return out;
    }
    bool called(StyleCall::Kind kind, int element) const
    {
        for (const StyleCall& c : calls_)
            if (c.kind == kind && c.element == element)
                return true;
        return false;
    }

    // Text is recorded, not drawn, unless this is set.
    bool drawText = false;
    // Measuring calls (metrics, hints, sizes, rectangles) are recorded too.
    bool recordMeasures = false;
    // The fixture palettes replace the style folder's.
    bool fixturePalettes = false;

    void drawPrimitive(QStyle::PrimitiveElement e, const QStyleOption* o, QPainter* p,
                       const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::Primitive, int(e), 0, o ? o->rect : QRect(), {}, {}, 0});
        Base::drawPrimitive(e, o, p, w);
    }
    void drawControl(QStyle::ControlElement e, const QStyleOption* o, QPainter* p,
                     const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::Control, int(e), 0, o ? o->rect : QRect(), {}, {}, 0});
        Base::drawControl(e, o, p, w);
    }
    void drawComplexControl(QStyle::ComplexControl c, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::ComplexControl, int(c), 0, o ? o->rect : QRect(), {}, {}, 0});
        Base::drawComplexControl(c, o, p, w);
    }
    void drawItemText(QPainter* p, const QRect& r, int flags, const QPalette& pal, bool enabled, const QString& text,
                      QPalette::ColorRole role = QPalette::NoRole) const override
    {
        Entry entry(this, {StyleCall::ItemText, int(role), 0, r, text, {}, flags});
        if (drawText)
            Base::drawItemText(p, r, flags, pal, enabled, text, role);
    }
    void drawItemPixmap(QPainter* p, const QRect& r, int alignment, const QPixmap& pixmap) const override
    {
        Entry entry(this, {StyleCall::ItemPixmap, 0, 0, r, {}, pixmap, alignment});
        Base::drawItemPixmap(p, r, alignment, pixmap);
    }
    QRect subElementRect(QStyle::SubElement e, const QStyleOption* o, const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::SubElementRect, int(e), 0, o ? o->rect : QRect(), {}, {}, 0}, recordMeasures);
        return Base::subElementRect(e, o, w);
    }
    QRect subControlRect(QStyle::ComplexControl c, const QStyleOptionComplex* o, QStyle::SubControl sc,
                         const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::SubControlRect, int(c), 0, o ? o->rect : QRect(), {}, {}, int(sc)},
                    recordMeasures);
        return Base::subControlRect(c, o, sc, w);
    }
    int pixelMetric(QStyle::PixelMetric m, const QStyleOption* o = nullptr, const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::PixelMetric, int(m), 0, o ? o->rect : QRect(), {}, {}, 0}, recordMeasures);
        return Base::pixelMetric(m, o, w);
    }
    int styleHint(QStyle::StyleHint h, const QStyleOption* o = nullptr, const QWidget* w = nullptr,
                  QStyleHintReturn* r = nullptr) const override
    {
        Entry entry(this, {StyleCall::StyleHint, int(h), 0, o ? o->rect : QRect(), {}, {}, 0}, recordMeasures);
        return Base::styleHint(h, o, w, r);
    }
    QSize sizeFromContents(QStyle::ContentsType t, const QStyleOption* o, const QSize& s,
                           const QWidget* w = nullptr) const override
    {
        Entry entry(this, {StyleCall::SizeFromContents, int(t), 0, o ? o->rect : QRect(), {}, {}, 0},
                    recordMeasures);
        return Base::sizeFromContents(t, o, s, w);
    }

    QPalette standardPalette() const override
    {
        return fixturePalettes ? fixturePalette() : Base::standardPalette();
    }
    const Style::ExtendedColorTable* extendedPalette() const override
    {
        if (!fixturePalettes)
            return Base::extendedPalette();
        static const Style::ExtendedColorTable table = fixtureExtendedTable();
        return &table;
    }

private:
    // Records a call on entry and keeps the depth while it runs.
    class Entry {
    public:
        Entry(const StyleSpy* spy, StyleCall call, bool record = true) : spy_(spy)
        {
            if (record) {
                call.depth = spy_->depth_;
                spy_->calls_.push_back(call);
            }
            ++spy_->depth_;
        }
        ~Entry() { --spy_->depth_; }

    private:
        const StyleSpy* spy_;
    };

    mutable std::vector<StyleCall> calls_;
    mutable int depth_ = 0;
};

} // namespace Norvo::GuiTest
