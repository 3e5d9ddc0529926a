// The bulk set's robot display records.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car/robot_records.h"

namespace vlrx86::tr_bulk {

VLR_BULK_ROBOT_RECORDS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
