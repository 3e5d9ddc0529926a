// The bulk set's LAN ratings after a race, with the array constructor the
// update runs and the runtime's power.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/lan_race/lan_ratings.h"

namespace vlrx86::tr_bulk {

VLR_BULK_LAN_RATINGS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
