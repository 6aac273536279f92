#pragma once
// Docks for the tests: each answers the registry from a few public fields
// and records what it was asked and given.

#include "gui/dock/docks.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace Norvo::GuiTest {

template <typename Base>
class TestDock : public Base {
public:
    explicit TestDock(QWidget* parent = nullptr) : Base(parent) {}

    bool accepts = true;
    int types = 1;
    QRect zone = QRect(0, 0, 40, 30);   // the indicator's place
    QRect active = QRect(0, 0, 100, 100);  // cursor positions with a zone
    int asked = 0;
    std::vector<std::pair<QPointer<QObject>, GUI::PDockOptions>> taken;

    bool acceptsAreas(GUI::fDockArea) const override { return accepts; }
    int dockTypes() const override { return types; }
    GUI::PDockOptions dockOptionsAt(QPoint cursorPos, GUI::fDockArea, GUI::FloatingDock*) override
    {
        ++asked;
        if (!active.contains(cursorPos))
            return nullptr;
        auto options = std::make_shared<GUI::DockOptions>();
        options->zoneRect = zone;
        return options;
    }
    void takeDock(QObject* dragged, GUI::PDockOptions options) override { taken.emplace_back(dragged, options); }
};

} // namespace Norvo::GuiTest
