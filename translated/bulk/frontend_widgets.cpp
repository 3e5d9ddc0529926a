// The bulk set's routines of the widget base, the placed widget and the text widget.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/frontend_widgets.h"

namespace vlrx86::tr_bulk {

VLR_BULK_WIDGETS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
