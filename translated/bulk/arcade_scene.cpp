// The bulk set's arcade scene routines: the race code and race variant 8's
// points, the mission manager's small routines, the record board, the
// arcade flow's scene loader, restart and entry countdown panel, the race
// selection reset with the arcade entry table, and the staged loader.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/race/arcade_scene.h"
#include "translated/routines/race/mission_support.h"
#include "translated/routines/race/race_code.h"
#include "translated/routines/frontend/record_board.h"

namespace vlrx86::tr_bulk {

VLR_BULK_ARCADE_SCENE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
