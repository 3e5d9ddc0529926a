// The bulk set's race flow routines: car slots, recorded cars, miles
// counters and the finish and leave messages, and the LAN racers' markers
// and name tags (lan_racer_tags.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/common/matrix_stack.h"
#include "translated/routines/lan_transport/net_startup.h"
#include "translated/routines/common/numeric_helpers.h"
#include "translated/routines/lan_race/lan_racer_tags.h"
#include "translated/routines/race/race_flow.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_FLOW(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
