#pragma once
// What a call throws, as text, for tests that compare a failure's message.

#include <stdexcept>
#include <string>

namespace Norvo::Test {

// What `action` throws as std::runtime_error, or nothing when it returns.
template <typename Action>
std::string thrownBy(const Action& action)
{
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

} // namespace Norvo::Test
