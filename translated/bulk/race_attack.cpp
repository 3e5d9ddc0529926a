// The bulk set's race attack family: the race clocks and the pause window,
// race variant 9, the HUD's sector split, the course objects' events, the
// category registry's arrays and the robots' motion loading.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/loading/category_arrays.h"
#include "translated/routines/race/pause_window.h"
#include "translated/routines/race/race_attack.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_ATTACK(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
