#pragma once
// Waiting on the event loop, and counting the events of one type that reach
// a widget.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

#include <functional>

namespace Norvo::GuiTest {

// Runs the event loop until `done` holds (true) or `ms` have passed (false).
inline bool processUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void processFor(int ms)
{
    processUntil([] { return false; }, ms);
}

// Counts the events of `type` that reach `watched` through this filter.
// Filters run in the reverse order of installation: one installed before
// another filter sees only what that filter let through.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

} // namespace Norvo::GuiTest
