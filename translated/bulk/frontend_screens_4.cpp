// The bulk set's routines of the LAN rating record, the ranking selector's
// display, finish and delete, the rankings list board's online request and
// result rows, the online rankings board, the licence editor and the
// interlude.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/frontend_screens_4.h"
#include "translated/routines/frontend/licence_editor.h"

namespace vlrx86::tr_bulk {

VLR_BULK_FRONTEND_SCREENS4(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
