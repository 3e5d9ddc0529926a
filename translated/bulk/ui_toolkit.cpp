// The bulk set's routines of the UI toolkit: text cursor, clip span and
// lines, the scrolling text box, windows, choice lists, list boxes, option
// widgets, sliders and numeric displays; the name keyboard, overlays, the
// widget mover and licence unlocks; bank and motion loading, sprite slots
// and the screen matrix; the start-up tables and the background loading;
// and the small accessors beside them.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/loading/bank_loading.h"
#include "translated/routines/race/ghost_seals.h"
#include "translated/routines/frontend/numeric_display.h"
#include "translated/routines/loading/start_up_loading.h"
#include "translated/routines/frontend/ui_accessors.h"
#include "translated/routines/frontend/ui_keyboard.h"
#include "translated/routines/frontend/ui_options.h"
#include "translated/routines/frontend/ui_text.h"
#include "translated/routines/frontend/ui_windows.h"

namespace vlrx86::tr_bulk {

VLR_BULK_UI_TOOLKIT(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
