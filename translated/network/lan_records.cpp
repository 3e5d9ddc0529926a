// The network set's lobby records of the online services: the record
// request's construction, reset and destructors, the record manager's reset
// and board test, the category name hash and tables, the widget record and
// the event table entry.
#include "translated/network/network_set.h"
#include "translated/routines/loading/category_arrays.h"
#include "translated/routines/events/event_kinds.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/lan_lobby/lan_record_requests.h"
#include "translated/routines/frontend/record_manager.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_RECORDS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
