// The bulk set's routines a race sets up with: the matrix stack's routines,
// the course queries and the small numeric helpers.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/course_queries.h"
#include "translated/routines/matrix_stack.h"
#include "translated/routines/numeric_helpers.h"
#include "translated/routines/race_cameras.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_SETUP(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
