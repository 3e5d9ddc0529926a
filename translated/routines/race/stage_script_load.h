// The stage request script load as the request manager's own method: the
// body its event callback 0x46C240 holds, entered with the record in ECX.
#pragma once

#include "translated/routines/race/request_scripts.h"

namespace vlrx86::body {

// 0x4829D0: loads the stage request script of the requested stage, or of
// the current one, and runs the script step on it; 1 when loaded already or
// now, 0 while the file loader cannot load it.
template <class S>
u32 F_4829d0(Ctx<S>& k, u32 self) {
    return load_stage_script(k, self);
}

}  // namespace vlrx86::body
