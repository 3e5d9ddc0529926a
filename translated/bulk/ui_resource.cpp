// The bulk set's routines of the UI resource record's translated methods.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/ui_resource.h"

namespace vlrx86::tr_bulk {

VLR_BULK_UI_RESOURCE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
