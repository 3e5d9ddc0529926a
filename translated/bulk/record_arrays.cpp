// The bulk set's record arrays: constructed and zeroed arrays of the race
// event records and the two releasers.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/common/record_arrays.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RECORD_ARRAYS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
