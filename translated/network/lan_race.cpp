// The network set's LAN race standing: the liveness of a player record,
// the finish countdown, the all-done question, the race message queue,
// the oldest state clock, the ranks, the handling of players gone silent,
// the goodbye to a player, the versus flag and the LAN race frame: the same
// bodies the network-car set runs.
#include "translated/network/network_set.h"
#include "translated/routines/lan_race/finish_messages.h"
#include "translated/routines/lan_race/lan_car_tracks.h"
#include "translated/routines/lan_race/lan_race_results.h"
#include "translated/routines/lan_race/lan_race_standing.h"

namespace vlrx86::tr_network {

VLR_NETWORK_LAN_RACE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network
