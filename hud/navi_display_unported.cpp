// Display elements whose bodies come later: each reports its hole once,
// latches its own address unless a fault is recorded, and answers false.
#include "hud/navi_display.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

bool unported(N& n, std::uint32_t x86, const char* routine) {
    driving::service_hole(routine, "native rewrite");
    if (n.s.missing == 0) n.s.missing = x86;
    return false;
}

}  // namespace

bool lan_markers_4bb300(N& n) { return unported(n, 0x4BB300, "lan_markers_4bb300"); }
bool tracked_45b790(N& n) { return unported(n, 0x45B790, "tracked_45b790"); }

}  // namespace velora::platform
