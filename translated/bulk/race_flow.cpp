// The bulk set's race flow routines: car slots, recorded cars, miles
// counters and the finish and leave messages, and the LAN racers' markers
// and name tags (lan_racer_tags.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/matrix_stack.h"
#include "translated/routines/net_startup.h"
#include "translated/routines/numeric_helpers.h"
#include "translated/routines/lan_racer_tags.h"
#include "translated/routines/race_flow.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_FLOW(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
