// The bulk set's LAN race state: the group records and the running gate,
// the statistics setting words, the status texts, the race entry table and
// the race progress messages.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_group_records.h"
#include "translated/routines/lan_race_entries.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_RACE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
