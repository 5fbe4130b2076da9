/*
 * Lookups over kPartParameters, and conversions between a row's value and the data bytes of its
 * RPN or GS data set. Every encoder and decoder passes the value through Held, so input outside
 * the row's range lands on the nearer limit instead of wrapping. RpnData with ValueOfRpnData, and
 * GsPartData with ValueOfGsPartData, form inverse pairs for values in range.
 */
#include "gs/PartParameters.h"

#include <algorithm>
#include <cmath>

namespace {
// Scans the whole table in order. The pointers point into the constexpr table, so they stay valid
// for the program's whole run.
template <class Member, class Value>
std::vector<const PartParameter *> RowsWith(Member member, Value value) {
    std::vector<const PartParameter *> rows;
    for (const PartParameter &parameter : kPartParameters)
        if (parameter.*member == value)
            rows.push_back(&parameter);
    return rows;
}
} // namespace

std::vector<const PartParameter *> ParametersOf(PartGroup group) {
    return RowsWith(&PartParameter::group, group);
}

std::vector<const PartParameter *> ParametersCarriedBy(Carrier carrier) {
    return RowsWith(&PartParameter::carrier, carrier);
}

std::vector<const PartParameter *> PartSettingsOffDefault(const TChannelData &record, int channel) {
    std::vector<const PartParameter *> rows;
    // Compares against DefaultOn rather than defaultValue, so the rhythm assignment is judged
    // against this channel's own reset value.
    for (const PartParameter *row : ParametersOf(PartGroup::Part))
        if (record.*row->field != DefaultOn(*row, channel))
            rows.push_back(row);
    return rows;
}

namespace {
int Held(const PartParameter &parameter, int value) {
    return std::clamp(value, parameter.minimum, parameter.maximum);
}
constexpr int k14BitCentre = 0x2000;
} // namespace

RpnDataBytes RpnData(const PartParameter &parameter, int value) {
    const int held = Held(parameter, value);
    switch (parameter.form) {
    case DataForm::Plain:
        // The -1 tells the caller that no data entry LSB follows.
        return {held, -1};
    case DataForm::Centred:
        // A coarse tune of -12, for example, is sent as MSB 52.
        return {held + kNrpnOffset, -1};
    case DataForm::Cents14: {
        // +100 cents would be 2000H above the centre, one past the top; GS
        // reads 7F 7F as +99.99 cents.
        const int data = std::min(k14BitCentre + held * k14BitCentre / kCentReach, 0x3FFF);
        // Fine tune +50 gives 8192 + 4096 = 0x3000, which is MSB 96 and LSB 0. A value of -100
        // gives MSB 0 and LSB 0, and +100 is held to 0x3FFF, which is MSB 127 and LSB 127.
        return {data >> 7, data & 0x7F};
    }
    }
    return {held, -1};
}

int GsPartData(const PartParameter &parameter, int value) {
    const int held = Held(parameter, value);
    return parameter.form == DataForm::Centred ? held + kNrpnOffset : held;
}

int ValueOfRpnData(const PartParameter &parameter, int msb, int lsb) {
    switch (parameter.form) {
    case DataForm::Plain:
        return Held(parameter, msb);
    case DataForm::Centred:
        return Held(parameter, msb - kNrpnOffset);
    case DataForm::Cents14: {
        // An LSB of -1, meaning the song has not sent one, reads as 0.
        const int data = (msb << 7) | std::max(lsb, 0);
        // Rounded, so that every value RpnData makes comes back as itself.
        const double cents = double(data - k14BitCentre) * kCentReach / k14BitCentre;
        // Fine tune +1 was sent as 8192 + 81, truncated from 81.92. Decoding gives 81 × 100 / 8192
        // ≈ 0.99, which rounds back to 1.
        return Held(parameter, static_cast<int>(std::lround(cents)));
    }
    }
    return Held(parameter, msb);
}

int ValueOfGsPartData(const PartParameter &parameter, int data) {
    // For a Centred row such as key shift, data 0x40 reads as 0 and data 0x34 reads as -12.
    return Held(parameter, parameter.form == DataForm::Centred ? data - kNrpnOffset : data);
}

const PartParameter *PartSettingCarriedBy(Carrier carrier, int number) {
    // Only part-group rows match, so a volume controller number gives null even though a Level row
    // carries it.
    for (const PartParameter &parameter : kPartParameters)
        if (parameter.group == PartGroup::Part && parameter.carrier == carrier &&
            parameter.number == number)
            return &parameter;
    return nullptr;
}
