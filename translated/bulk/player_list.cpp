// The bulk set's routines of the player list of the profile screens.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/player_list.h"

namespace vlrx86::tr_bulk {

VLR_BULK_PLAYER_LIST(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
