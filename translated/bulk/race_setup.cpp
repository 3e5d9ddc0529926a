// The bulk set's routines a race sets up with: the matrix stack's routines,
// the course queries and the small numeric helpers.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/course/course_queries.h"
#include "translated/routines/common/matrix_stack.h"
#include "translated/routines/common/numeric_helpers.h"
#include "translated/routines/race/race_cameras.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_SETUP(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
