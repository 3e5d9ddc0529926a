// The network-car set's course geometry: matrix stack, vectors, float
// helpers, table lookups, the course queries and the curved road patch.
#include "translated/network_cars/network_cars_set.h"
#include "translated/routines/angle_helpers.h"
#include "translated/routines/bank_loading.h"
#include "translated/routines/course_cells.h"
#include "translated/routines/course_hermite.h"
#include "translated/routines/course_neighbours.h"
#include "translated/routines/course_queries.h"
#include "translated/routines/course_runs.h"
#include "translated/routines/lane_lookups.h"
#include "translated/routines/matrix_stack_moves.h"
#include "translated/routines/netlib_base.h"
#include "translated/routines/numeric_helpers.h"
#include "translated/routines/ui_text.h"
#include "translated/routines/vector_routines.h"

namespace vlrx86::tr_network_cars {

VLR_NETWORK_CARS_GEOMETRY_1(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_2(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_3(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_GEOMETRY_4(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network_cars
