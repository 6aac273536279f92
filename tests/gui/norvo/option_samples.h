#pragma once
// One default-constructed option of every Qt option class and of every
// custom option of the library, for sweeps that hand each element every
// kind of option.

#include <QStyleOption>

#include <memory>
#include <string>
#include <vector>

namespace Norvo::GuiTest {

struct OptionSample {
    std::string name;
    std::unique_ptr<QStyleOption> option;
};

// Every sample, with `rect` as its rectangle and the fixture palette.
std::vector<OptionSample> optionSamples(const QRect& rect);

} // namespace Norvo::GuiTest
