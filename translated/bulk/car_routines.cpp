// The bulk set's car routines (translated/routines/car/car_routines.h) and the
// car draws, course place checks, collision grid cells and the road height,
// run placements and racer table and traffic words they sit beside
// (translated/routines/car/car_draws.h, course_places.h, course_cells.h,
// course_neighbours.h, course_run_placement.h, racer_table.h,
// traffic_words.h), and the LAN car start and tick
// (lan_car_start.h), the LAN traffic hand-over, restart and fresh car work
// (lan_traffic_handover.h).
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car/car_draws.h"
#include "translated/routines/car/car_routines.h"
#include "translated/routines/course/course_cells.h"
#include "translated/routines/course/course_neighbours.h"
#include "translated/routines/course/course_places.h"
#include "translated/routines/course/course_run_placement.h"
#include "translated/routines/course/course_runs.h"
#include "translated/routines/lan_race/lan_car_start.h"
#include "translated/routines/lan_race/lan_traffic_handover.h"
#include "translated/routines/race/racer_table.h"
#include "translated/routines/car/robot_car_display.h"
#include "translated/routines/car/traffic_words.h"

namespace vlrx86::tr_bulk {

VLR_BULK_CARS(VLR_LIST_ENTRY)
VLR_BULK_CAR_DRAWS(VLR_LIST_ENTRY)
VLR_BULK_COURSE_PLACES(VLR_LIST_ENTRY)
VLR_BULK_COURSE_CELLS(VLR_LIST_ENTRY)
VLR_BULK_COURSE_RUNS(VLR_LIST_ENTRY)
VLR_BULK_RACERS(VLR_LIST_ENTRY)
VLR_BULK_TRAFFIC_WORDS(VLR_LIST_ENTRY)
VLR_BULK_ROBOTS_SHOWN(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
