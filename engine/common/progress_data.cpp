/*
 * Keeps a stack of progress ranges, each mapping its stages onto the slice [base, base + scale] of
 * the whole. setStageWeight and pushRange first fold the steps done into accumulated. pushRange
 * saves the parent and opens a child spanning what is left of the parent's stage; popRange
 * restores the parent and counts that stage finished. Each public call takes the mutex.
 */
#include "engine/common/progress_data.h"

#include <algorithm>

namespace Norvo::DataStorage {

ProgressData::~ProgressData() = default;

void ProgressData::foldStage()
{
    Range& r = current_;
    if (r.stepTotal > 0 && r.stepsDone > 0) {
        // Folding 3 of 4 steps of a 0.4 stage adds 0.3 to accumulated and leaves weight 0.1, so
        // later steps share only that remainder.
        const double done = std::min(double(r.stepsDone) / r.stepTotal, 1.0) * r.weight;
        r.accumulated += done;
        r.weight -= done; // what is left of the stage
        r.stepsDone = 0;
    }
}

void ProgressData::setStageWeight(double weight)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_)
        return;
    foldStage();
    // Caps the weight at what is left of the range: with 0.8 accumulated, a weight of 0.5 becomes
    // 0.2.
    current_.weight = current_.accumulated + weight > 1 ? 1 - current_.accumulated : weight;
}

void ProgressData::setStepCount(int steps)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_)
        return;
    current_.stepTotal = steps;
    current_.stepsDone = 0;
}

void ProgressData::pushRange()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_)
        return;
    foldStage();
    saved_.push_back(current_);
    Range nested;
    nested.base = current_.base + current_.scale * current_.accumulated;
    nested.scale = current_.scale * current_.weight;
    current_ = nested;
}

void ProgressData::popRange()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_ || saved_.empty())
        return;
    current_ = saved_.back();
    saved_.pop_back();
    current_.accumulated = std::min(current_.accumulated + current_.weight, 1.0);
    current_.stepTotal = 0;
    current_.stepsDone = 0;
}

void ProgressData::setDisabled(bool disabled)
{
    std::lock_guard<std::mutex> lock(mutex_);
    disabled_ = disabled;
}

bool ProgressData::isDisabled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return disabled_;
}

void ProgressData::advance(int steps)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (disabled_)
        return;
    current_.stepsDone += steps;
}

double ProgressData::fraction() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Range& r = current_;
    double within = r.accumulated;
    if (r.stepTotal > 0 && r.stepsDone > 0)
        within += std::min(double(r.stepsDone) / r.stepTotal, 1.0) * r.weight;
    return std::clamp(r.base + r.scale * std::min(within, 1.0), 0.0, 1.0);
}

} // namespace Norvo::DataStorage
