#pragma once
// What a test makes outside itself (a control group, a mount) and what must
// not outlive a program that ends at once (quick_exit, as withinLimit ends
// it): each path added is undone by `undo` then, unless removed before. A
// program that is killed runs no handler: its guard does the same once it
// has ended (tests/support/ends_with_the_program.cpp).

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace Norvo::Test {

template <void (*undo)(const std::string& path)>
class UndoneAtQuickExit {
public:
    static void add(const std::string& path)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.paths.insert(path);
    }
    static void remove(const std::string& path)
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.paths.erase(path);
    }

private:
    struct State {
        State()
        {
            std::at_quick_exit([] {
                State& s = state();
                std::lock_guard<std::mutex> lock(s.mutex);
                for (const std::string& path : s.paths)
                    undo(path);
            });
        }
        std::mutex mutex;
        std::set<std::string> paths;
    };
    static State& state()
    {
        static State s;
        return s;
    }
};

} // namespace Norvo::Test
