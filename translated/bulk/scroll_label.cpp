// The bulk set's routines of the scroll-text label.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/scroll_label.h"

namespace vlrx86::tr_bulk {

VLR_BULK_SCROLL_LABEL(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
