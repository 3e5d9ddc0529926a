// The bulk set's routines of the network player list and network list
// screens, the widget record's constructor, destructor and motion step, the
// list item lookup and the return-screen word.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/common/destroy_slot.h"
#include "translated/routines/lan_screens/frontend_screens_6_list.h"
#include "translated/routines/lan_screens/frontend_screens_6_players.h"
#include "translated/routines/lan_screens/lan_menu_items.h"
#include "translated/routines/lan_lobby/lan_record_objects.h"

namespace vlrx86::tr_bulk {

VLR_BULK_FRONTEND_SCREENS6(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
