#pragma once
// The undo history of the sixteen channels. A step keeps only the channels
// it changed, each as its record before and after, so a step costs what it
// changed and not the whole set-up; the history keeps a bounded number of
// steps and forgets the oldest first.
//
// Consecutive changes of one field of one channel can be merged into one step
// (the digits of one typed number, the positions of one drag) until the
// caller closes the step or another change comes between.

#include "gs/ChannelData.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

struct ChannelChange {
    int channel;
    TChannelData before;
    TChannelData after;
};

struct HistoryStep {
    std::vector<ChannelChange> changes; // in channel order
};

// The name and every number agree; bytes after the name's NUL mean nothing.
bool SameSettings(const TChannelData &a, const TChannelData &b);

class SetUpHistory {
  public:
    static constexpr std::size_t kDefaultLimit = 1000;

    explicit SetUpHistory(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    enum class Merge { Never, SameField };
    // Records the change from `before` to `after` as a step, dropping the
    // steps that could have been redone. With Merge::SameField, a change of
    // the same single field of the same channel as the open step joins it; a
    // step merged back to where it began is dropped. False when nothing changed.
    bool Record(const ChannelBank &before, const ChannelBank &after, Merge merge = Merge::Never);
    // The next change starts a step of its own.
    void CloseStep() { open_.reset(); }

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Puts the records of the last done step back to before it, or of the
    // next undone step to after it, and returns that step; null when there
    // is none.
    const HistoryStep *Undo(ChannelBank &channels);
    const HistoryStep *Redo(ChannelBank &channels);

    std::size_t StepCount() const { return steps_.size(); }
    // The bytes the steps hold, for keeping an eye on what a long session costs.
    std::size_t HeldBytes() const;

  private:
    // The one field of one channel that a change touched, if it touched only one.
    struct FieldKey {
        int channel;
        int field; // index in kAllValueFields, or its size for the name
        bool operator==(const FieldKey &) const = default;
    };
    static std::optional<FieldKey> OnlyField(const std::vector<ChannelChange> &changes);
    void MergeIntoLast(std::vector<ChannelChange> changes);

    std::size_t limit_;
    std::deque<HistoryStep> steps_;
    std::size_t done_ = 0; // steps_[0, done_) can be undone, the rest redone
    std::optional<FieldKey> open_;
};
