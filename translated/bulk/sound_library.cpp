// The bulk set's sound library: sound, streaming and sound file records.
#include "translated/bulk/bulk_set.h"
#include "translated/routines/sound/sound_records.h"
#include "translated/routines/sound/sound_creation.h"
#include "translated/routines/sound/sound_levels.h"
#include "translated/routines/sound/sound_streaming.h"
#include "translated/routines/sound/sound_voices.h"
#include "translated/routines/sound/sound_vorbis.h"

namespace vlrx86::tr_bulk {

VLR_BULK_SOUND_LIBRARY(VLR_LIST_ENTRY)

}  // namespace vlrx86::tr_bulk
