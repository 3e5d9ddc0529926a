// The network-car set's course geometry: matrix stack, vectors, float
// helpers, table lookups, the course queries and the curved road patch.
#include "translated/network_cars/network_cars_set.h"
#include "translated/routines/common/angle_helpers.h"
#include "translated/routines/loading/bank_loading.h"
#include "translated/routines/course/course_cells.h"
#include "translated/routines/course/course_hermite.h"
#include "translated/routines/course/course_neighbours.h"
#include "translated/routines/course/course_queries.h"
#include "translated/routines/course/course_runs.h"
#include "translated/routines/course/lane_lookups.h"
#include "translated/routines/common/matrix_stack_moves.h"
#include "translated/routines/netlib/netlib_base.h"
#include "translated/routines/common/numeric_helpers.h"
#include "translated/routines/frontend/ui_text.h"
#include "translated/routines/common/vector_routines.h"

namespace vlrx86::tr_network_cars {

VLR_NETWORK_CARS_GEOMETRY_1(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_2(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_3(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_4(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network_cars
