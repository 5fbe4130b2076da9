#include "ui/form/ChannelCommands.h"

#include "midi/SystemMessages.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/ChannelIniStore.h"
#include "ui/form/ProgramGroup.h"
#include "ui/form/SystemExclusiveSender.h"

namespace {
constexpr const char *kFirstTrackName = "0A";
}

void LoadFirstChannel(TChannelData &record, const ChannelIniStore &inis) {
    inis.Load(DefaultIniName(), record);
    SetTrackName(record, kFirstTrackName);
}

void CopyFirstChannelValues(ChannelBank &channels) {
    for (int index = 1; index < kChannelCount; ++index)
        CopyValues(channels[0], channels[index]);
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
    inis_.Load(DefaultIniName(), editor_.CurrentRecord());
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
    inis_.Save(DefaultIniName(), editor_.CurrentRecord());
}
