/*
 * Sends one channel record to the device, taking the NRPN rows from kNrpnParameters through member
 * pointers into the record.
 */
#include "ChannelTransmit.h"

void TransmitChannel(CMidiOutDevice &device, const TChannelData &record) {
    for (const NrpnParameter &parameter : kNrpnParameters)
        device.Nrpn(kNrpnMsb, parameter.lsb, NrpnDataByte(record.*parameter.field));
    device.SetVolume(record.Volume);
    device.SetExpression(record.Expression);
    device.SetReverb(record.Reverb);
    device.SetChorus(record.Chorus);
    device.BankSelect(record.Map, record.Variation);
    device.ProgramChange(record.Program);
}
