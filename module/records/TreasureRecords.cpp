#include "module/records/TreasureRecords.h"

namespace orvex {

std::string GameShareInfoModel::ToString() const {
    return "{\"title\":\"" + title.value_or("") + "\", \"image\":\"" + image.value_or("") +
           "\", \"path\":\"" + path.value_or("") + "\",\"appid\":\"" + appid.value_or("") + "\"}";
}

}  // namespace orvex
