// The bulk set's render leaves: the flag cloth step, the screen glow, the
// headlight beams and the particle works' emission vectors.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/render/cloth_step.h"
#include "translated/routines/render/glow_setup.h"
#include "translated/routines/render/headlight_beams.h"
#include "translated/routines/render/particle_vectors.h"
#include "translated/routines/render/screen_glow.h"

namespace vlrx86::tr_bulk {

VLR_BULK_RENDER_LEAVES(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
