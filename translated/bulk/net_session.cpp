// The bulk set's LAN session steps: the online requests' starts and tests,
// the session list and sign-in steps, the LAN menu services, the
// race-control reset, a car's place from its samples, the race
// communication start-up and the network start-up with the car update hook,
// the race entries' oldest state clock, the lost players and the race
// message queue.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car/car_sample_position.h"
#include "translated/routines/lan_lobby/lan_online_steps.h"
#include "translated/routines/lan_lobby/lan_query.h"
#include "translated/routines/lan_race/lan_race_standing.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"
#include "translated/routines/lan_lobby/lan_record_requests.h"
#include "translated/routines/lan_lobby/lan_signon.h"
#include "translated/routines/lan_transport/net_startup.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NET_SESSION(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
