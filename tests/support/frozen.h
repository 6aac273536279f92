#pragma once
// A process frozen with its control group, as a container's pause freezes
// it: under the first version's freezer its threads wait in the kernel
// until thawed (and a kill waits with them), under the second's they sleep.

#include "tests/support/control_group.h"
#include "tests/support/throttle.h"

#include <chrono>
#include <string>
#include <thread>

namespace Norvo::Test {

class FrozenGroup {
public:
    using Version = ControlGroup::Version;

    // A group of the freezer of `version` that holds the process `pid`;
    // holds() is false when it could not be made.
    FrozenGroup(int pid, Version version) : version_(version), group_(version, "freezer")
    {
        holds_ = group_.made() && group_.add(pid);
    }
    // Thawed before it goes.
    ~FrozenGroup() { freeze(false); }
    FrozenGroup(const FrozenGroup&) = delete;
    FrozenGroup& operator=(const FrozenGroup&) = delete;

    bool holds() const { return holds_; }

    // Whether a group of the freezer of `version` can be made here: a
    // machine with the unified hierarchy alone has no first version's
    // freezer, and only root may make one.
    static bool available(Version version) { return ControlGroup(version, "freezer").made(); }

    // Freezes or thaws the group, and waits until the kernel has frozen all
    // of it (a second at most) or thawed it.
    void freeze(bool frozen)
    {
        if (!holds_)
            return;
        const bool first = version_ == Version::First;
        group_.write(first ? "freezer.state" : "cgroup.freeze", frozen ? (first ? "FROZEN" : "1") : (first ? "THAWED" : "0"));
        for (int i = 0; i < 1000 && frozen && !isFrozen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    bool isFrozen() const
    {
        return version_ == Version::First ? group_.read("freezer.state").rfind("FROZEN", 0) == 0
                                          : group_.read("cgroup.events").find("frozen 1") != std::string::npos;
    }

    const Version version_;
    ControlGroup group_;
    bool holds_ = false;
};

// A group frozen and thawed over and over while this lives, as a pause
// that a container's runtime takes again and again: thawed for `thawed`
// of every `period`. It is left thawed.
class FreezingOverAndOver : public RunningPartOfTheTime {
public:
    FreezingOverAndOver(FrozenGroup& group, std::chrono::milliseconds thawed, std::chrono::milliseconds period)
        : RunningPartOfTheTime([&group](bool held) { group.freeze(held); }, thawed, period)
    {
    }
};

} // namespace Norvo::Test
