// What the native runtime holds of the race effects and particles: records
// that the context holds in place, kept with it in runtime/race_records.h.
#pragma once

#include "runtime/race_records.h"
