// The bulk set's arcade scene routines: the arcade flow's restart, the race
// selection reset with the arcade entry table, and the staged loader.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/arcade_scene.h"

namespace vlrx86::tr_bulk {

VLR_BULK_ARCADE_SCENE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
