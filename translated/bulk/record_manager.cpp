// The bulk set's routines of the menus' record manager.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/record_manager.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RECORD_MANAGER(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
