#pragma once
// The host contract of orvex.h (orvex_contract_name) as a set of names, for hosts written in C++.

#include <set>
#include <string>

#include "api/orvex.h"

namespace orvexapi {

inline std::set<std::string> ContractNames(OrvexContractList list) {
    std::set<std::string> names;
    for (size_t i = 0; i < orvex_contract_count(list); ++i) names.insert(orvex_contract_name(list, i));
    return names;
}

}  // namespace orvexapi
