// The bulk set's LAN services: the race set-up record's conversions, the
// service listener's request and stop, the word array's destruction, the
// service descriptor and the car class query.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_lobby/lan_online_steps.h"
#include "translated/routines/lan_transport/lan_setup_services.h"
#include "translated/routines/lan_transport/net_startup.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_SERVICES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
