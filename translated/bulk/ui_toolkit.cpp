// The bulk set's routines of the UI toolkit: text cursor, clip span and
// lines, the scrolling text box, windows, choice lists, list boxes, option
// widgets, sliders and numeric displays.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/numeric_display.h"
#include "translated/routines/ui_options.h"
#include "translated/routines/ui_text.h"
#include "translated/routines/ui_windows.h"

namespace vlrx86::tr_bulk {

VLR_BULK_UI_TOOLKIT(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
