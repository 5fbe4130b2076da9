/*
 * Keeps undo steps as per-channel before/after records. Record compares two banks channel by
 * channel and builds a step from the channels that differ. It then either merges that step into
 * the open one, or drops the redo tail and appends it. Undo and Redo move done_ and copy records
 * into the caller's bank. open_ names the single field the open step touched; Undo, Redo,
 * CloseStep and every unmerged Record without a single-field key end it.
 */
#include "gs/SetUpHistory.h"

#include <algorithm>

bool SameSettings(const TChannelData &a, const TChannelData &b) {
    // Names are compared through TrackNameOf, so bytes after the NUL are ignored. Every integer
    // field is compared, the part settings included.
    return TrackNameOf(a) == TrackNameOf(b) &&
           std::ranges::all_of(kAllValueFields,
                               [&](ValueField field) { return a.*field == b.*field; });
}

std::optional<SetUpHistory::FieldKey>
SetUpHistory::OnlyField(const std::vector<ChannelChange> &changes) {
    // A key exists only when exactly one channel changed exactly one field. A change of Pan alone
    // on channel 3 gives {3, 15}, since Pan follows the fifteen record fields.
    if (changes.size() != 1)
        return std::nullopt;
    const ChannelChange &change = changes.front();
    std::optional<FieldKey> key;
    // Returns false on a second field, which makes the caller return nullopt.
    auto touched = [&](int field) {
        if (key)
            return false; // a second field
        key = FieldKey{change.channel, field};
        return true;
    };
    for (std::size_t field = 0; field < kAllValueFields.size(); ++field)
        if (change.before.*kAllValueFields[field] != change.after.*kAllValueFields[field] &&
            !touched(static_cast<int>(field)))
            return std::nullopt;
    if (TrackNameOf(change.before) != TrackNameOf(change.after) &&
        !touched(static_cast<int>(kAllValueFields.size())))
        return std::nullopt;
    return key;
}

bool SetUpHistory::Record(const ChannelBank &before, const ChannelBank &after, Merge merge) {
    std::vector<ChannelChange> changes;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (!SameSettings(before[channel], after[channel]))
            changes.push_back({channel, before[channel], after[channel]});
    if (changes.empty())
        return false;
    const std::optional<FieldKey> key =
        merge == Merge::SameField ? OnlyField(changes) : std::nullopt;
    // Merges only while nothing has been undone and a step exists. The new change must also have
    // the same channel and field as the open step.
    if (key && open_ == key && done_ == steps_.size() && done_ > 0) {
        MergeIntoLast(std::move(changes));
        return true;
    }
    // Drops the steps that could still have been redone.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
    steps_.push_back({std::move(changes)});
    // Past the limit the oldest step goes, so done_ is recomputed from the new size just below.
    if (steps_.size() > limit_)
        steps_.pop_front();
    done_ = steps_.size();
    // Under Merge::Never the key is empty, so the next change always starts its own step.
    open_ = key;
    return true;
}

void SetUpHistory::MergeIntoLast(std::vector<ChannelChange> changes) {
    // The open step changed the same channel: it keeps its "before".
    ChannelChange &last = steps_.back().changes.front();
    last.after = changes.front().after;
    // A drag that returns to its start leaves no step, and the next change opens a fresh one.
    if (SameSettings(last.before, last.after)) {
        steps_.pop_back();
        done_ = steps_.size();
        open_.reset();
    }
}

const HistoryStep *SetUpHistory::Undo(ChannelBank &channels) {
    open_.reset();
    if (!CanUndo())
        return nullptr;
    // The returned pointer points into steps_, which the next Record may erase or pop.
    const HistoryStep &step = steps_[--done_];
    for (const ChannelChange &change : step.changes)
        channels[change.channel] = change.before;
    return &step;
}

const HistoryStep *SetUpHistory::Redo(ChannelBank &channels) {
    open_.reset();
    if (!CanRedo())
        return nullptr;
    const HistoryStep &step = steps_[done_++];
    for (const ChannelChange &change : step.changes)
        channels[change.channel] = change.after;
    return &step;
}

std::size_t SetUpHistory::HeldBytes() const {
    std::size_t bytes = 0;
    for (const HistoryStep &step : steps_)
        bytes += sizeof(HistoryStep) + step.changes.capacity() * sizeof(ChannelChange);
    return bytes;
}
