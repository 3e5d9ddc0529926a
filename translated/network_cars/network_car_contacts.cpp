// The network-car set's car contacts: the contact measures, impact sounds,
// re-placement, velocity exchange, course-position difference, the model
// record and the empty display, the box tests, the separation and the
// collision reactions and the collision pass.
#include "translated/network_cars/network_cars_set.h"
#include "translated/routines/netcar/netcar_boxes.h"
#include "translated/routines/netcar/netcar_collision_pass.h"
#include "translated/routines/netcar/netcar_contacts.h"
#include "translated/routines/netcar/netcar_reactions.h"

namespace vlrx86::tr_network_cars {

VLR_NETWORK_CARS_CONTACTS_1(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_CONTACTS_2(VLR_LIST_ENTRY)
VLR_NETWORK_CARS_CONTACTS_3(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_network_cars
