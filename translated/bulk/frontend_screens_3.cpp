// The bulk set's routines of the showroom's steps and list phases, the title
// owner's teardown, the category, mission and requests screens, and the
// request select screen's destructors.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/frontend_screens_3.h"
#include "translated/routines/frontend/frontend_screens_3b.h"
#include "translated/routines/frontend/request_select_teardown.h"

namespace vlrx86::tr_bulk {

VLR_BULK_FRONTEND_SCREENS3(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
