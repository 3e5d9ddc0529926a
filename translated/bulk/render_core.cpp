// The bulk set's render core: device states and defaults, model walks and
// the depth sort, the matrix table, shaders, lights, material kinds, tracked
// blocks, model banks and PMT sets, the settings reader and the frame helpers.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/race/race_cameras.h"
#include "translated/routines/render/render_core.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RENDER_CORE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
