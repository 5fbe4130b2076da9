#include "gs/ChannelTransmit.h"

void TransmitParameter(CMidiOutDevice &device, int channel, const PartParameter &parameter,
                       int value) {
    switch (parameter.carrier) {
    case Carrier::Nrpn:
        device.Nrpn(channel, kNrpnMsb, parameter.number, NrpnDataByte(value));
        break;
    case Carrier::Controller:
        device.ControlChange(channel, parameter.number, value);
        break;
    case Carrier::Bank:
        break;
    }
}

void TransmitChannel(CMidiOutDevice &device, int channel, const TChannelData &record) {
    for (Carrier carrier : {Carrier::Nrpn, Carrier::Controller})
        for (const PartParameter *parameter : ParametersCarriedBy(carrier))
            TransmitParameter(device, channel, *parameter, record.*parameter->field);
    TransmitBankAndProgram(device, channel, record.Map, record.Variation, record.Program);
}

void TransmitBankAndProgram(CMidiOutDevice &device, int channel, int map, int variation,
                            int program) {
    if (!midi::IsDataByte(map) || !midi::IsDataByte(variation))
        return;
    device.BankSelect(channel, map, variation);
    device.ProgramChange(channel, program);
}
