// The bulk set's LAN cars that another machine drives: the remote car
// control, its path correction and reset, and the car-to-car collision pass
// of a LAN race.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/netcar/netcar_collision_pass.h"
#include "translated/routines/lan_race/remote_cars.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_CARS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
