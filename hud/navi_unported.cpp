// Navigation routines whose bodies come later: each reports its hole once
// and answers as not served under its own address.
#include "hud/navi_pub.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

bool unported(NaviPubServices& s, std::uint32_t x86, const char* routine) {
    driving::service_hole(routine, "native rewrite");
    if (s.missing == 0) s.missing = x86;
    return false;
}

}  // namespace

bool navi_rival_labels_4bad20_impl(NaviPubServices& s, std::uint32_t) {
    return unported(s, 0x4BAD20, "navi_rival_labels_4bad20_impl");
}

}  // namespace velora::platform
