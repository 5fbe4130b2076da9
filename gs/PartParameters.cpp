#include "gs/PartParameters.h"

std::vector<const PartParameter *> ParametersOf(PartGroup group) {
    std::vector<const PartParameter *> rows;
    for (const PartParameter &parameter : kPartParameters)
        if (parameter.group == group)
            rows.push_back(&parameter);
    return rows;
}

std::vector<const PartParameter *> ParametersCarriedBy(Carrier carrier) {
    std::vector<const PartParameter *> rows;
    for (const PartParameter &parameter : kPartParameters)
        if (parameter.carrier == carrier)
            rows.push_back(&parameter);
    return rows;
}
