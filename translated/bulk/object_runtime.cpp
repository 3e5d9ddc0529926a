// The bulk set's routines of the object runtime's screen stack reset and the loader's flag routines.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/loading/object_runtime.h"

namespace vlrx86::tr_bulk {

VLR_BULK_OBJECT_RUNTIME(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
