// The network-car set's LAN cars: route progress, the route step, the state
// copy, the vehicle construction and both LAN car kinds.
#include "translated/network_cars/network_cars_set.h"
#include "translated/routines/car/car_setups.h"
#include "translated/routines/lan_race/lan_car_start.h"
#include "translated/routines/lan_race/lan_car_tracks.h"
#include "translated/routines/netcar/netcar_progress.h"
#include "translated/routines/netcar/netcar_vehicle.h"
#include "translated/routines/lan_race/remote_cars.h"
#include "translated/routines/car/traffic_words.h"

namespace vlrx86::tr_network_cars {

VLR_NETWORK_CARS_LAN_CARS_1(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_LAN_CARS_2(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_LAN_CARS_3(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_LAN_CARS_4(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_LAN_CARS_5(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_LAN_CARS_6(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network_cars
