#pragma once
// What the module is sent for a channel's settings.

#include "gs/ChannelData.h"
#include "gs/PartParameters.h"
#include "midi/MidiOutDevice.h"

// One part parameter's value on `channel`, as its carrier sends it: an NRPN
// offset as three controllers, a level as one, an RPN with its cancel, a GS
// data set. Bank rows send nothing here.
void TransmitParameter(CMidiOutDevice &device, int channel, const PartParameter &parameter,
                       int value);

// Which of the part settings beyond the settings file a record sends.
enum class PartSettings {
    OffDefault, // those off their defaults: a module just reset holds the rest
    All         // every one: the module may still hold another record's
};

// Sends a whole record on `channel`: the eight NRPNs, volume, expression,
// reverb, chorus, bank select and program change, in this order, then the
// part settings that `which` names (the rhythm assignment among them goes
// just before the bank select, since it decides what the program means).
// With every part setting at its default, a record sends what it did before
// the settings existed.
void TransmitChannel(CMidiOutDevice &device, int channel, const TChannelData &record,
                     PartSettings which = PartSettings::OffDefault);

// Bank select and program change on `channel`. A map or variation that no
// data byte can carry sends neither: held to 0..127 it would select another
// bank (130 would become the CM-64 bank 127) than the list on screen shows,
// so the module keeps the sound it has.
void TransmitBankAndProgram(CMidiOutDevice &device, int channel, int map, int variation,
                            int program);
