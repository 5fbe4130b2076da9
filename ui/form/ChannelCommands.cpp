#include "ui/form/ChannelCommands.h"

#include "gs/PartParameters.h"
#include "midi/SystemMessages.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/ChannelIniStore.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"

namespace {
constexpr const char *kFirstTrackName = "0A";
constexpr int kFirstChannel = 0;

// "default.ini" holds channel 1's values and names what every part differs
// in from its reset: a part setting at one channel's default is at the
// other's there (the drum channel keeps its drums).
void MoveDefaults(TChannelData &record, int from, int to) {
    for (const PartParameter *row : ParametersOf(PartGroup::Part))
        if (record.*row->field == DefaultOn(*row, from))
            record.*row->field = DefaultOn(*row, to);
}
} // namespace

void LoadFirstChannel(TChannelData &record, const ChannelIniStore &inis) {
    inis.Load(DefaultIniName(), record, kFirstChannel);
    SetTrackName(record, kFirstTrackName);
}

void CopyFirstChannelValues(ChannelBank &channels) {
    for (int index = 1; index < kChannelCount; ++index) {
        CopyValues(channels[kFirstChannel], channels[index]);
        MoveDefaults(channels[index], kFirstChannel, index);
    }
}

void ChannelCommands::New1Click() {
    editor_.Commit();
    sysex_.Send(sysex::kGsReset);
    LoadFirstChannel(editor_.Channels()[0], inis_);
    editor_.Select(0);
    CopyFirstChannelValues(editor_.Channels());
    editor_.SendSetUp();
}

void ChannelCommands::K2Click() {
    editor_.Commit(); // the name stays as typed; the values come from the file
    inis_.Load(DefaultIniName(), editor_.CurrentRecord(), kFirstChannel);
    MoveDefaults(editor_.CurrentRecord(), kFirstChannel, editor_.Current());
    editor_.Show(editor_.Current());
    program_.SendShownBank();
}

void ChannelCommands::KR2Click() {
    editor_.Store(editor_.Current());
    editor_.Send(editor_.Current());
}

void ChannelCommands::KA1Click() {
    editor_.Store(editor_.Current());
    for (int index = 0; index < kChannelCount; ++index)
        editor_.Send(index);
}

void ChannelCommands::KD1Click() {
    editor_.Store(editor_.Current());
    TChannelData asFirst = editor_.CurrentRecord();
    MoveDefaults(asFirst, editor_.Current(), kFirstChannel);
    inis_.Save(DefaultIniName(), asFirst, kFirstChannel);
}
