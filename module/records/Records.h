#pragma once
// Every record of the module and the JSON mapping they share.

#include "module/records/EnvelopeRecords.h"
#include "module/records/JsonMapping.h"
#include "module/records/RequestBodies.h"
#include "module/records/ShowcaseRecords.h"
#include "module/records/TreasureRecords.h"
#include "module/records/WorldRecords.h"
