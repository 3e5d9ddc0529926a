// The bulk set's routines of the frontend screens: screen objects, carousel
// menus, music and car select teardowns, the rankings screens, the course
// board and its control, and the carousel's and the list's small routines.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/frontend/carousel_motion.h"
#include "translated/routines/frontend/course_board_control.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/frontend/frontend_screen_objects.h"
#include "translated/routines/frontend/rankings_screens.h"

namespace vlrx86::tr_bulk {

VLR_BULK_FRONTEND_SCREENS(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
