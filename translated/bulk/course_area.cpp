// The bulk set's course and race-area routines: the course runs, the
// environment lanes and fog, the course record table, the race-area state
// words and sound cues, the shuffle, the pass requests' results, the
// recorded cars' steps, the camera accessors and the race kind word
// (translated/routines/course/course_runs.h, course_area.h, pass_results.h,
// recorded_car_steps.h, race_cameras.h, netcar_contacts.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/course/course_area.h"
#include "translated/routines/course/course_runs.h"
#include "translated/routines/netcar/netcar_contacts.h"
#include "translated/routines/race/pass_results.h"
#include "translated/routines/race/race_cameras.h"
#include "translated/routines/car/recorded_car_steps.h"

namespace vlrx86::tr_bulk {

VLR_BULK_COURSE_AREA(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
