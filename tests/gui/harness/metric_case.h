#pragma once
// A row of a style's metric table: a pixel metric and its values at the
// scales 1 and 1.5, named for the failure output and the test names.

#include <QStyle>

#include <ostream>

namespace Norvo::GuiTest {

struct MetricCase {
    const char* name;
    QStyle::PixelMetric metric;
    int atOne;
    int atOneAndHalf;
};

inline void PrintTo(const MetricCase& c, std::ostream* os) { *os << c.name; }

// The library's own metric n.
inline QStyle::PixelMetric customMetric(int n) { return QStyle::PixelMetric(QStyle::PM_CustomBase + n); }

} // namespace Norvo::GuiTest
