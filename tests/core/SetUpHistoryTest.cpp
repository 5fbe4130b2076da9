// The undo history of the channels: what a step holds, when steps merge, and
// how far back it reaches.

#include "gs/SetUpHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A fresh default bank for each test.
ChannelBank Defaults() {
    return DefaultChannelBank();
}

// Changes `bank` by `edit` and records the change.
void Apply(SetUpHistory &history, ChannelBank &bank, const std::function<void(ChannelBank &)> &edit,
           SetUpHistory::Merge merge = SetUpHistory::Merge::SameField) {
    // The copy taken before the edit is what Record compares against, so a step holds only what
    // the edit changed. Merge defaults to SameField, as for typed edits.
    const ChannelBank before = bank;
    edit(bank);
    history.Record(before, bank, merge);
}

// Compares channels with SameSettings, not raw bytes, so bytes after a name's NUL count for
// nothing.
bool SameBank(const ChannelBank &a, const ChannelBank &b) {
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (!SameSettings(a[channel], b[channel]))
            return false;
    return true;
}

TEST(SetUpHistory, UndoAndRedoPutBackTheRecordsOfTheChangedChannelsOnly) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    const ChannelBank start = bank;
    // The first step changes only channel 2, whose default volume is 100.
    Apply(history, bank, [](ChannelBank &b) { b[2].Volume = 90; });
    Apply(history, bank, [](ChannelBank &b) {
        SetTrackName(b[5], "Bass");
        b[5].Program = 33;
    });
    const ChannelBank end = bank;

    ChannelBank channels = end;
    channels[9].Reverb = 7; // not in any step: undo leaves it alone
    // Undo writes back only the channels of the newest step, here channel 5, whose name and
    // program changed in one record, so the step holds one change.
    const HistoryStep *step = history.Undo(channels);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->changes.size(), 1u);
    EXPECT_EQ(step->changes[0].channel, 5);
    EXPECT_EQ(TrackNameOf(channels[5]), "");
    EXPECT_EQ(channels[9].Reverb, 7);
    ASSERT_NE(history.Undo(channels), nullptr);
    EXPECT_EQ(channels[2].Volume, 100);
    EXPECT_FALSE(history.CanUndo());
    // With nothing left to undo, Undo returns null.
    EXPECT_EQ(history.Undo(channels), nullptr);

    ASSERT_NE(history.Redo(channels), nullptr);
    ASSERT_NE(history.Redo(channels), nullptr);
    EXPECT_FALSE(history.CanRedo());
    // Channel 9 was changed outside the history, so its value is matched to end before comparing
    // whole banks.
    channels[9].Reverb = end[9].Reverb;
    EXPECT_TRUE(SameBank(channels, end));
    EXPECT_FALSE(SameBank(channels, start));
}

TEST(SetUpHistory, NothingChangedIsNoStep) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    ChannelBank junk = bank;
    junk[0].TrackName[5] = 'x'; // after the NUL: no part of the name
    // Record returns false when before and after hold the same settings, and adds no step.
    EXPECT_FALSE(history.Record(bank, junk));
    EXPECT_FALSE(history.CanUndo());
}

TEST(SetUpHistory, ANewStepDropsWhatCouldHaveBeenRedone) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    Apply(history, bank, [](ChannelBank &b) { b[0].Cutoff = 5; });
    Apply(history, bank, [](ChannelBank &b) { b[1].Cutoff = 5; });
    history.Undo(bank);
    Apply(history, bank, [](ChannelBank &b) { b[2].Cutoff = 5; });
    EXPECT_FALSE(history.CanRedo());
    // The new step replaced the undone one, leaving the first step and the new one.
    EXPECT_EQ(history.StepCount(), 2u);
}

struct MergeCase {
    std::string name;
    std::vector<std::function<void(SetUpHistory &, ChannelBank &)>> actions;
    std::size_t steps;
};

std::ostream &operator<<(std::ostream &out, const MergeCase &merge) {
    return out << merge.name;
}

// Captures channel, field, value and merge by value. The inner lambda's reference capture is safe
// because Apply calls it at once.
auto Set(int channel, ValueField field, int value,
         SetUpHistory::Merge merge = SetUpHistory::Merge::SameField) {
    return [=](SetUpHistory &history, ChannelBank &bank) {
        Apply(
            history, bank, [&](ChannelBank &b) { b[channel].*field = value; }, merge);
    };
}
auto Name(int channel, const char *name) {
    return [=](SetUpHistory &history, ChannelBank &bank) {
        // Each call sets the whole name, as if one more letter had been typed.
        Apply(history, bank, [&](ChannelBank &b) { SetTrackName(b[channel], name); });
    };
}
// The bank is unused; the signature only fits the action list.
void Close(SetUpHistory &history, ChannelBank &) {
    history.CloseStep();
}
void UndoRedo(SetUpHistory &history, ChannelBank &bank) {
    history.Undo(bank);
    history.Redo(bank);
}

class Merging : public testing::TestWithParam<MergeCase> {};

TEST_P(Merging, ConsecutiveChangesOfOneFieldOfOneChannelMakeOneStep) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    for (const auto &action : GetParam().actions)
        action(history, bank);
    EXPECT_EQ(history.StepCount(), GetParam().steps);
}

constexpr ValueField kVolume = &TChannelData::Volume;
constexpr ValueField kReverb = &TChannelData::Reverb;

// Consecutive changes merge only for one field of one channel under SameField, with no other step,
// CloseStep, or undo between them. A merged step that returns to its start disappears: volume 1
// then 100, the default, leaves 0 steps. In BackThenOnAgain, volume 7 starts a new step after
// that, so 2 remain. A step touching two fields does not merge a following Program change.
INSTANTIATE_TEST_SUITE_P(
    SetUpHistory, Merging,
    testing::Values(
        MergeCase{"SameField", {Set(0, kVolume, 1), Set(0, kVolume, 12), Set(0, kVolume, 120)}, 1},
        MergeCase{"NameTyped", {Name(3, "B"), Name(3, "Ba"), Name(3, "Bass")}, 1},
        MergeCase{"OtherField", {Set(0, kVolume, 1), Set(0, kReverb, 1), Set(0, kVolume, 2)}, 3},
        MergeCase{"OtherChannel", {Set(0, kVolume, 1), Set(1, kVolume, 1)}, 2},
        MergeCase{"NotTyped",
                  {Set(0, kVolume, 1, SetUpHistory::Merge::Never),
                   Set(0, kVolume, 2, SetUpHistory::Merge::Never)},
                  2},
        MergeCase{"CommandBetween",
                  {Set(0, kVolume, 1), Set(4, kReverb, 9, SetUpHistory::Merge::Never),
                   Set(0, kVolume, 2)},
                  3},
        MergeCase{"Closed", {Set(0, kVolume, 1), Close, Set(0, kVolume, 2)}, 2},
        MergeCase{"AfterUndo", {Set(0, kVolume, 1), UndoRedo, Set(0, kVolume, 2)}, 2},
        MergeCase{"BackToWhereItBegan", {Set(0, kVolume, 1), Set(0, kVolume, 100)}, 0},
        MergeCase{
            "BackThenOnAgain",
            {Set(0, kReverb, 3), Set(0, kVolume, 1), Set(0, kVolume, 100), Set(0, kVolume, 7)},
            2},
        MergeCase{"TwoFieldsAtOnce",
                  {[](SetUpHistory &history, ChannelBank &bank) {
                       Apply(history, bank, [](ChannelBank &b) {
                           b[0].Map = 1;
                           b[0].Program = 2;
                       });
                   },
                   Set(0, &TChannelData::Program, 3)},
                  2}),
    [](const testing::TestParamInfo<MergeCase> &info) { return info.param.name; });

TEST(SetUpHistory, AMergedStepUndoesToBeforeItsFirstChange) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    for (int value : {1, 12, 120})
        Apply(history, bank, [&](ChannelBank &b) { b[6].Chorus = value; });
    history.Undo(bank);
    // Undo of the merged step returns to before its first change, the default chorus of 0.
    EXPECT_EQ(bank[6].Chorus, 0);
    history.Redo(bank);
    EXPECT_EQ(bank[6].Chorus, 120);
}

TEST(SetUpHistory, KeepsTheLatestStepsUpToItsLimit) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    // Five more steps than the limit, each marked Never so none merge.
    const int steps = static_cast<int>(SetUpHistory::kDefaultLimit) + 5;
    for (int step = 1; step <= steps; ++step)
        Apply(
            history, bank, [&](ChannelBank &b) { b[step % kChannelCount].Cutoff = step; },
            SetUpHistory::Merge::Never);
    EXPECT_EQ(history.StepCount(), SetUpHistory::kDefaultLimit);
    int undone = 0;
    while (history.Undo(bank))
        ++undone;
    // Only kDefaultLimit steps remain to undo.
    EXPECT_EQ(undone, static_cast<int>(SetUpHistory::kDefaultLimit));
    // The five oldest steps are forgotten: their channels keep those values.
    for (int step = 1; step <= 5; ++step)
        EXPECT_EQ(bank[step].Cutoff, step) << step;
}

TEST(SetUpHistory, AStepHoldsOnlyTheChannelsItChanged) {
    SetUpHistory history;
    ChannelBank bank = Defaults();
    Apply(history, bank, [](ChannelBank &b) { b[0].Volume = 1; });
    const std::size_t oneChannel = history.HeldBytes();
    // One changed channel costs at most one step plus one channel change.
    EXPECT_LE(oneChannel, sizeof(HistoryStep) + sizeof(ChannelChange));

    Apply(history, bank, [](ChannelBank &b) {
        for (TChannelData &record : b)
            record.Reverb = 1;
    });
    // Changing all channels costs at most one step plus one change per channel.
    EXPECT_LE(history.HeldBytes() - oneChannel,
              sizeof(HistoryStep) + kChannelCount * sizeof(ChannelChange));

    // A long session of small edits costs what the edits changed, far below
    // a copy of the sixteen channels per step.
    SetUpHistory session;
    for (int step = 1; step <= static_cast<int>(SetUpHistory::kDefaultLimit); ++step)
        Apply(
            session, bank, [&](ChannelBank &b) { b[step % kChannelCount].Attack = step % 64; },
            SetUpHistory::Merge::Never);
    // Each session step changes one channel, so the whole history stays within one step plus one
    // change per step.
    EXPECT_LE(session.HeldBytes(),
              SetUpHistory::kDefaultLimit * (sizeof(HistoryStep) + sizeof(ChannelChange)));
}

} // namespace
