// The bulk set's LAN race state: the group records and the running gate,
// the statistics setting words, the status texts, the race entry table, the
// race progress, clock and result messages, the group agreement, the entry
// accessors, the race message display and the library element copies; the
// LAN cars' state histories and tracks, the mirrored opponent and the
// control hand-over.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_race/lan_group_records.h"
#include "translated/routines/lan_race/lan_race_entries.h"
#include "translated/routines/lan_race/lan_car_tracks.h"
#include "translated/routines/lan_race/lan_race_results.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_RACE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
