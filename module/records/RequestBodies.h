#pragma once
// The request bodies of the gateway operations. Every property goes out on every request, in
// this order: strings an operation does not set go out as null, numbers as 0.

#include <cstdint>

#include "module/records/JsonMapping.h"

namespace orvex {

// Body of every fireworks and treasure-hunt operation.
struct CommonRequestBody {
    NullableString id;       // the object asked for: game id or model id
    NullableString userId;   // the session's user id
    NullableString gameId;   // the treasure hunt's fixed game id
    int64_t pn = 0;          // page number, from 1
    int64_t ps = 0;          // page size
    NullableString roundId;  // the round to end
    NullableString detail;   // the round-end record as JSON text
    int32_t type = 0;        // model kind filter of the model page; 2 selects firework shows

    ORVEX_RECORD(CommonRequestBody, id, userId, gameId, pn, ps, roundId, detail, type)
};

// Body of every world-window operation.
struct WWRequestBody {
    NullableString userId;  // the session's user id
    NullableString id;      // the world scene or landmark asked for
    int64_t pn = 0;         // page number, from 1
    int64_t ps = 0;         // page size

    ORVEX_RECORD(WWRequestBody, userId, id, pn, ps)
};

}  // namespace orvex
