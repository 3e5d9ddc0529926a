// The bulk set's routines of the session notices and the event holder base.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/session_notices.h"

namespace vlrx86::tr_bulk {

VLR_BULK_SESSION_NOTICES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
