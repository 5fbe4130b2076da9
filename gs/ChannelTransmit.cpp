#include "gs/ChannelTransmit.h"

void TransmitChannel(CMidiOutDevice &device, const TChannelData &record) {
    for (const NrpnParameter &parameter : kNrpnParameters)
        device.Nrpn(kNrpnMsb, parameter.lsb, NrpnDataByte(record.*parameter.field));
    device.SetVolume(record.Volume);
    device.SetExpression(record.Expression);
    device.SetReverb(record.Reverb);
    device.SetChorus(record.Chorus);
    TransmitBankAndProgram(device, record.Map, record.Variation, record.Program);
}

void TransmitBankAndProgram(CMidiOutDevice &device, int map, int variation, int program) {
    if (!midi::IsDataByte(map) || !midi::IsDataByte(variation))
        return;
    device.BankSelect(map, variation);
    device.ProgramChange(program);
}
