// The bulk set's copies of the network library's base layer.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/netlib_base.h"

namespace vlrx86::tr_bulk {

VLR_BULK_NETLIB_BASE(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
