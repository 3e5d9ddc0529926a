// The bulk set's car routines (translated/routines/car_routines.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car_routines.h"

namespace vlrx86::tr_bulk {

VLR_BULK_CARS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
