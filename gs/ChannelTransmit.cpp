/*
 * Turns a channel record into messages on the output device. TransmitParameter picks the message
 * form by the row's carrier and encodes the value through the row's form. TransmitChannel walks
 * the rows in a fixed order: the NRPN and controller rows outside the part group, then the rhythm
 * assignment, then bank and program, then the other part settings.
 */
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
    case Carrier::Rpn: {
        const RpnDataBytes data = RpnData(parameter, value);
        device.Rpn(channel, 0, parameter.number, data.msb, data.lsb);
        break;
    }
    case Carrier::GsSysEx:
        device.GsPartDataSet(channel, parameter.number, GsPartData(parameter, value));
        break;
    case Carrier::Bank:
        break;
    }
}

namespace {
void TransmitPartSettings(CMidiOutDevice &device, int channel, const TChannelData &record,
                          PartSettings which, bool beforeProgram) {
    // Called twice, first with beforeProgram true and then false, so the rows ChoosesProgramKind
    // accepts go before the bank and program and the rest go after. With OffDefault a field equal
    // to its DefaultOn value is skipped: Pan 64 sends nothing, while Pan 0 sends the pan
    // controller with 0.
    for (const PartParameter *parameter : ParametersOf(PartGroup::Part))
        if (ChoosesProgramKind(*parameter) == beforeProgram &&
            (which == PartSettings::All ||
             record.*parameter->field != DefaultOn(*parameter, channel)))
            TransmitParameter(device, channel, *parameter, record.*parameter->field);
}
} // namespace

void TransmitChannel(CMidiOutDevice &device, int channel, const TChannelData &record,
                     PartSettings which) {
    // NRPNs go before controllers because of this loop's order. The part group is left out here
    // because Pan, though a controller row, must follow the program with the other part settings.
    for (Carrier carrier : {Carrier::Nrpn, Carrier::Controller})
        for (const PartParameter *parameter : ParametersCarriedBy(carrier))
            if (parameter->group != PartGroup::Part)
                TransmitParameter(device, channel, *parameter, record.*parameter->field);
    TransmitPartSettings(device, channel, record, which, true);
    TransmitBankAndProgram(device, channel, record.Map, record.Variation, record.Program);
    TransmitPartSettings(device, channel, record, which, false);
}

void TransmitBankAndProgram(CMidiOutDevice &device, int channel, int map, int variation,
                            int program) {
    if (!midi::IsDataByte(map) || !midi::IsDataByte(variation))
        return;
    device.BankSelect(channel, map, variation);
    device.ProgramChange(channel, program);
}
