#pragma once

#include "gs/ChannelData.h"
#include "midi/MidiOutDevice.h"

// Sends a whole record on the device's current channel: the eight NRPNs,
// volume, expression, reverb, chorus, bank select and program change, in this
// order.
void TransmitChannel(CMidiOutDevice &device, const TChannelData &record);

// Bank select and program change on the device's current channel. A map or
// variation that no data byte can carry sends neither: held to 0..127 it
// would select another bank (130 would become the CM-64 bank 127) than the
// list on screen shows, so the module keeps the sound it has.
void TransmitBankAndProgram(CMidiOutDevice &device, int map, int variation, int program);
