// The bulk set's request manager routines: the record's list routines and
// accessors, its entry stubs, the race event object builder, the stage
// scripts with the script load as a method of its own, its life cycle, its sound banks, the course object copy, its
// frame step and display with the main step, the course events and the
// frame services, and the Thrill Chase lookups.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/events/course_band.h"
#include "translated/routines/race/pass_results.h"
#include "translated/routines/race/request_stubs.h"
#include "translated/routines/race/result_displays.h"
#include "translated/routines/race/stage_script_load.h"

namespace vlrx86::tr_bulk {

VLR_BULK_REQUEST_MANAGER(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
