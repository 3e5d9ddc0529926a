// The bulk set's race event objects: the base class, the kinds' factories,
// the kind records' constructors and the kinds' own routines.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/car_latch.h"
#include "translated/routines/event_kinds_1_7.h"
#include "translated/routines/event_kinds_8_14.h"
#include "translated/routines/event_kinds_15_20.h"
#include "translated/routines/event_kinds_23_24.h"
#include "translated/routines/hold_sections.h"
#include "translated/routines/key_channel.h"
#include "translated/routines/lane_choice_puzzles.h"
#include "translated/routines/lane_choice_signs.h"
#include "translated/routines/kind24_target.h"
#include "translated/routines/pair_upkeep.h"
#include "translated/routines/picture_render.h"
#include "translated/routines/race_event_objects.h"
#include "translated/routines/spawn_table.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_EVENTS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
