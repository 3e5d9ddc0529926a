// The bulk set's copies of the network library's base layer.
#include "translated/bulk/bulk_set.h"
#include "translated/bulk/bulk_routines.h"
#include "translated/routines/netlib_base.h"

namespace vlrx86::tr_bulk {

namespace b = vlrx86::body;
using kit::method;
using kit::plain;

void F_433940(Cpu& c) { method<Set, 0x433940, 4>(c, b::F_433940<Set>); }
void F_4339a0(Cpu& c) { method<Set, 0x4339A0, 4>(c, b::F_4339a0<Set>); }
void F_433a00(Cpu& c) { method<Set, 0x433A00, 0>(c, b::F_433a00<Set>); }
void F_433a40(Cpu& c) { plain<Set, 0x433A40, 0>(c, b::F_433a40<Set>); }
void F_45aaa0(Cpu& c) { method<Set, 0x45AAA0, 0>(c, b::F_45aaa0<Set>); }
void F_48c360(Cpu& c) { method<Set, 0x48C360, 0>(c, b::F_48c360<Set>); }
void F_523170(Cpu& c) { plain<Set, 0x523170, 0>(c, b::set_hook<Set, b::kAllocHook>); }
void F_523180(Cpu& c) { plain<Set, 0x523180, 0>(c, b::set_hook<Set, b::kFreeHook>); }
void F_523190(Cpu& c) { plain<Set, 0x523190, 0>(c, b::set_hook<Set, b::kReallocHook>); }
void F_5231a0(Cpu& c) { plain<Set, 0x5231A0, 0>(c, b::set_hook<Set, 0x85DE98>); }
void F_5231b0(Cpu& c) { plain<Set, 0x5231B0, 0>(c, b::set_hook<Set, 0x85DE9C>); }
void F_5231c0(Cpu& c) { plain<Set, 0x5231C0, 0>(c, b::set_hook<Set, 0x85DEA0>); }
void F_523200(Cpu& c) { b::F_523200<Set>(c); }
void F_523240(Cpu& c) { method<Set, 0x523240, 4>(c, b::F_523240<Set>); }
void F_5232a0(Cpu& c) { method<Set, 0x5232A0, 4>(c, b::F_5232a0<Set>); }
void F_523300(Cpu& c) { method<Set, 0x523300, 8>(c, b::F_523300<Set>); }
void F_523520(Cpu& c) { method<Set, 0x523520, 0>(c, b::F_523520<Set>); }
void F_523640(Cpu& c) { method<Set, 0x523640, 8>(c, b::F_523640<Set>); }
void F_5236e0(Cpu& c) { method<Set, 0x5236E0, 8>(c, b::F_5236e0<Set>); }
void F_5239f0(Cpu& c) { method<Set, 0x5239F0, 4>(c, b::F_5239f0<Set>); }
void F_523a50(Cpu& c) { method<Set, 0x523A50, 8>(c, b::F_523a50<Set>); }
void F_523b00(Cpu& c) { method<Set, 0x523B00, 12>(c, b::F_523b00<Set>); }
void F_523bd0(Cpu& c) { method<Set, 0x523BD0, 16>(c, b::F_523bd0<Set>); }
void F_523cd0(Cpu& c) { method<Set, 0x523CD0, 4>(c, b::F_523cd0<Set>); }
void F_523d60(Cpu& c) { method<Set, 0x523D60, 4>(c, b::F_523d60<Set>); }
void F_523df0(Cpu& c) { method<Set, 0x523DF0, 0>(c, b::F_523df0<Set>); }
void F_523e40(Cpu& c) { method<Set, 0x523E40, 16>(c, b::F_523e40<Set>); }
void F_524cd0(Cpu& c) { method<Set, 0x524CD0, 0>(c, b::F_524cd0<Set>); }
void F_524d00(Cpu& c) { method<Set, 0x524D00, 4>(c, b::F_524d00<Set>); }
void F_524ea0(Cpu& c) { method<Set, 0x524EA0, 4>(c, b::F_524ea0<Set>); }
void F_524cf0(Cpu& c) { method<Set, 0x524CF0, 0>(c, b::F_524cf0<Set>); }
void F_525340(Cpu& c) { plain<Set, 0x525340, 0>(c, b::F_525340<Set>); }
void F_525410(Cpu& c) { plain<Set, 0x525410, 0>(c, b::F_525410<Set>); }
void F_52e480(Cpu& c) { plain<Set, 0x52E480, 0>(c, b::F_52e480<Set>); }
void F_567c10(Cpu& c) { method<Set, 0x567C10, 4>(c, b::F_567c10<Set>); }
void F_582194(Cpu& c) { plain<Set, 0x582194, 0>(c, b::F_582194<Set>); }
void F_55c690(Cpu& c) { method<Set, 0x55C690, 8>(c, b::F_55c690<Set>); }
void F_55c790(Cpu& c) { method<Set, 0x55C790, 24>(c, b::F_55c790<Set>); }
void F_55c950(Cpu& c) { method<Set, 0x55C950, 4>(c, b::F_55c950<Set>); }

}  // namespace vlrx86::tr_bulk
