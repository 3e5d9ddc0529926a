// The bulk set's race event objects: the base class, the kinds' factories,
// the kind records' constructors and the kinds' own routines.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/events/car_latch.h"
#include "translated/routines/events/event_kinds_1_7.h"
#include "translated/routines/events/event_kinds_8_10.h"
#include "translated/routines/events/event_kinds_11_14.h"
#include "translated/routines/events/event_kinds_15_19.h"
#include "translated/routines/events/event_kinds_20_22.h"
#include "translated/routines/events/event_kinds_23_24.h"
#include "translated/routines/events/hold_sections.h"
#include "translated/routines/common/key_channel.h"
#include "translated/routines/events/lane_choice_puzzles.h"
#include "translated/routines/events/lane_choice_signs.h"
#include "translated/routines/events/kind24_target.h"
#include "translated/routines/events/pair_upkeep.h"
#include "translated/routines/events/picture_render.h"
#include "translated/routines/events/race_event_objects.h"
#include "translated/routines/events/spawn_table.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RACE_EVENTS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
