// Declarations of the bulk set's routines, one per game routine, named after
// its x86 address.
#pragma once

#include "bridge/vlrx86_cpu.h"

namespace vlrx86::tr_bulk {

// The signature has no other parameter and no return value, so a routine's inputs and results
// travel through the shared Cpu object. The declarations run in ascending address order, which
// shows where a new one belongs.
void F_433940(Cpu&);
void F_4339a0(Cpu&);
void F_433a00(Cpu&);
void F_433a40(Cpu&);
void F_45aaa0(Cpu&);
void F_48c360(Cpu&);
void F_523170(Cpu&);
void F_523180(Cpu&);
void F_523190(Cpu&);
void F_5231a0(Cpu&);
void F_5231b0(Cpu&);
void F_5231c0(Cpu&);
void F_523200(Cpu&);
void F_523240(Cpu&);
void F_5232a0(Cpu&);
void F_523300(Cpu&);
void F_523520(Cpu&);
void F_523640(Cpu&);
void F_5236e0(Cpu&);
void F_5239f0(Cpu&);
void F_523a50(Cpu&);
void F_523b00(Cpu&);
void F_523bd0(Cpu&);
void F_523cd0(Cpu&);
void F_523d60(Cpu&);
void F_523df0(Cpu&);
void F_523e40(Cpu&);
void F_524cd0(Cpu&);
void F_524cf0(Cpu&);
void F_524d00(Cpu&);
void F_524ea0(Cpu&);
void F_525340(Cpu&);
void F_525410(Cpu&);
void F_52e480(Cpu&);
void F_55c690(Cpu&);
void F_55c790(Cpu&);
void F_55c950(Cpu&);
void F_567c10(Cpu&);
// Address 0x582194 is not a multiple of 16, unlike those above, so no code may assume that
// alignment.
void F_582194(Cpu&);

}  // namespace vlrx86::tr_bulk
