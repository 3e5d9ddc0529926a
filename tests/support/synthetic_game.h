// The complete synthetic game of the end-to-end runs: an installation with
// everything the game data loading reads, made up, and the image cache this
// program would have written. The end-to-end tests build it with this, and
// the program vlr_synthetic_install writes the same into folders named on
// its command line, so that any such run can be repeated by hand:
//
//   vlr_synthetic_install DATA HOME
//   SDL_VIDEODRIVER=dummy VeloraMac --data=DATA --home=HOME
#pragma once

#include <string>

namespace velora::test_support {

// Writes the installation into `data` and the image cache into `home` (the
// folder --home= names, which is the run's cache folder); both are created
// when missing. Throws std::runtime_error with the failed step.
void write_synthetic_game(const std::string& data, const std::string& home);

}  // namespace velora::test_support
