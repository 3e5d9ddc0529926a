// Routines of the rankings family whose native bodies are still to come.
// Each refuses with the fault of its own game routine, so a board that
// reaches one stops there with that address latched.
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {


}  // namespace velora::platform::rankings
