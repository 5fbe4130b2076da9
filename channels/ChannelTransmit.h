#pragma once

#include "ChannelData.h"
#include "MidiOutDevice.h"

// Sends a whole record on the device's current channel: the eight NRPNs,
// volume, expression, reverb, chorus, bank select and program change, always
// all of them and in this order.
void TransmitChannel(CMidiOutDevice &device, const TChannelData &record);
