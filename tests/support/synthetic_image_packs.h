// What the executable-pack binding needs of a synthetic image: 66 course
// descriptors whose words at bytes 104 and 108 name their two stage-17
// tables, the course words, and a player-car selector table whose entries
// name parameter columns below 19 with entry 5 naming column 6. The tables
// are those of the pack writers' defaults (pack_writers_exe.h), so a pack
// built from the default image equals the writers' default pack.
//
// Compiled only into builds that have the install folder.
#pragma once

#include "tests/support/synthetic_image.h"

namespace velora::test_support {

// Runs for every default image (a file-static placer).
void place_exe_pack_tables(SyntheticImage& image);

// The event records, event function records and game-mode table, patterned
// (byte k of each table: k x 7 + table number). The default image leaves
// them zero.
void place_event_tables(SyntheticImage& image);

}  // namespace velora::test_support
