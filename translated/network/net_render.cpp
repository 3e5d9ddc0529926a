// The network set's render core and course geometry: the matrix stack kept
// in guest memory, the D3DX import thunks, the camera projection, the
// renderer's transform slots with what each brings, and the course queries
// under the race camera's ground check, and the race camera's view and
// projection.
#include "translated/network/network_set.h"
#include "translated/routines/course/course_cells.h"
#include "translated/routines/course/course_ground.h"
#include "translated/routines/course/course_hermite.h"
#include "translated/routines/course/course_neighbours.h"
#include "translated/routines/course/course_runs.h"
#include "translated/routines/course/lane_lookups.h"
#include "translated/routines/common/matrix_stack_moves.h"
#include "translated/routines/common/numeric_helpers.h"
#include "translated/routines/race/race_camera_view.h"
#include "translated/routines/render/render_transforms.h"

namespace vlrx86::tr_network {

VLR_NETWORK_RENDER(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
