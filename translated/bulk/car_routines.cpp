// The bulk set's car routines (translated/routines/car_routines.h) and the
// course place checks and collision grid cells they sit beside
// (translated/routines/course_places.h, course_cells.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car_routines.h"
#include "translated/routines/course_cells.h"
#include "translated/routines/course_places.h"

namespace vlrx86::tr_bulk {

VLR_BULK_CARS(VLR_LIST_ENTRY)
VLR_BULK_COURSE_PLACES(VLR_LIST_ENTRY)
VLR_BULK_COURSE_CELLS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
