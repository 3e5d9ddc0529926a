// The one report of a missing service: a native rewrite whose neighbour has
// no callback for a game routine reports the hole once per (routine, member)
// pair and carries on with a zero or neutral answer.
#pragma once

#include <cstdint>

namespace velora::driving {

// Prints "[service] hole: <routine> has no <member> (...)" to standard error
// the first time a pair is seen; later reports only count. Both texts are
// compared by address, so callers pass string literals.
void service_hole(char const* routine, char const* member);

// How often a pair with these texts has been reported (0 when never).
std::uint64_t service_hole_count(char const* routine, char const* member);

// Forgets every report, as in a fresh process; for tests that run one after
// another in one process.
void service_hole_reset_for_tests();

}  // namespace velora::driving
