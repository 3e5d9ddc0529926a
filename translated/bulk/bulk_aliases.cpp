// The bulk set's routines that the installed image places (its alias list).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/events/event_kinds.h"
#include "translated/routines/lan_screens/frontend_screens_6_list.h"
#include "translated/routines/netlib/netlib_address.h"

namespace vlrx86::tr_bulk {

VLR_BULK_ALIASES(VLR_ALIAS_ENTRY)

}  // namespace vlrx86::tr_bulk
