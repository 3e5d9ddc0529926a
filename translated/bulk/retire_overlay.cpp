// The bulk set's copies of the retire overlay's routines and of the LAN set-up
// screen's deleting destructor: the network set's bodies, one for both sets.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/lan_screens/lan_host_screens.h"
#include "translated/routines/lan_screens/lan_wait_screens.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RETIRE_OVERLAY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
