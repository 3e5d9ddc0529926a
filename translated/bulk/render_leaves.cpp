// The bulk set's render leaves: the flag cloth step, the screen glow, the
// headlight beams and the particle works' emission vectors.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/cloth_step.h"
#include "translated/routines/glow_setup.h"
#include "translated/routines/headlight_beams.h"
#include "translated/routines/particle_vectors.h"
#include "translated/routines/screen_glow.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RENDER_LEAVES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
