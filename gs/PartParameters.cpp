#include "gs/PartParameters.h"

namespace {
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
