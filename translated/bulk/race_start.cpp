// The bulk set's race start routines: START and its loading picture, the
// prompt mode, restart and continue, the race selection bytes and default
// recorded cars, the arcade flow block's routines, and the LAN race end
// modes 21 and 22 (lan_race_end_modes.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/race/arcade_block.h"
#include "translated/routines/course/course_runs.h"
#include "translated/routines/lan_race/lan_race_end_modes.h"
#include "translated/routines/race/race_selection.h"
#include "translated/routines/race/race_start.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_START(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
