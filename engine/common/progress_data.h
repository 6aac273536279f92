#pragma once
// The progress and cancel record that the engines and rescalers report to.

#include <atomic>
#include <mutex>
#include <vector>

namespace Norvo::DataStorage {

// A concrete record implements notify(), which the engines call after each
// unit of work (a stage, a stroke, a row), possibly from several threads at
// once; it usually counts the unit with advance() and reports fraction(). Work is split into stages with weights
// that add up to at most 1, each counted in steps; a nested operation runs
// inside pushRange()/popRange() and reports within its parent's stage.
//
// Every operation but notify() and the cancel test locks the record and does
// nothing while the record is disabled. The cancel flag may be set from any
// thread; the engines test it at row, stroke and stage boundaries.
class ProgressData {
public:
    virtual void notify() = 0;
    virtual ~ProgressData();

    // Closes the current stage (folding in the part of it done so far) and
    // starts one of weight `weight`, lowered so the weights stay within 1.
    void setStageWeight(double weight);
    // The number of steps of the current stage; none done yet.
    void setStepCount(int steps);
    // Starts a nested range that spans what is left of the current stage.
    void pushRange();
    // Ends the nested range; the stage it spanned counts as finished.
    void popRange();

    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }

    void setDisabled(bool disabled);
    bool isDisabled() const;

    // The whole work done so far, 0..1.
    double fraction() const;

protected:
    ProgressData() = default;
    // Counts `steps` finished steps of the current stage.
    void advance(int steps = 1);

private:
    struct Range {
        int stepTotal = 0;
        int stepsDone = 0;
        double accumulated = 0; // finished stages, as a fraction of the range
        double weight = 1;      // the current stage's share of the range
        double scale = 1;       // the range's share of the whole
        double base = 0;        // where the range starts in the whole
    };
    void foldStage(); // with the lock held

    mutable std::mutex mutex_;
    Range current_;
    std::vector<Range> saved_;
    bool disabled_ = false;
    std::atomic<bool> cancelled_{false};
};

// An engine's stages as it reports them: each stage a share of `total`
// weight units. Every call does nothing without a record.
class StageProgress {
public:
    StageProgress(ProgressData* progress, double total) : progress_(progress), total_(total) {}
    bool cancelled() const { return progress_ && progress_->isCancelled(); }
    // Starts a stage of `weight` units counted in `steps` steps (none: the
    // count stays as it was).
    void begin(double weight, int steps)
    {
        if (!progress_)
            return;
        progress_->setStageWeight(weight / total_);
        if (steps > 0)
            progress_->setStepCount(steps);
    }
    void end()
    {
        if (progress_)
            progress_->notify();
    }

private:
    ProgressData* progress_;
    double total_;
};

} // namespace Norvo::DataStorage
