// The network-car set's LAN race: the reset timer, the motion channels and
// the state lookup, the race entries' questions, the message queue, the
// ranks, the lost players, the race frame, the goodbye and the versus flag.
#include "translated/network_cars/network_cars_set.h"
#include "translated/routines/lan_race/finish_messages.h"
#include "translated/routines/lan_race/lan_car_tracks.h"
#include "translated/routines/lan_race/lan_race_results.h"
#include "translated/routines/lan_race/lan_race_standing.h"

namespace vlrx86::tr_network_cars {

VLR_NETWORK_CARS_RACE_1(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_RACE_2(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_RACE_3(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network_cars
