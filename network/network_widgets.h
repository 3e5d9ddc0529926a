// The network screens' widgets as the frontend state holds them: a record
// kept with the context (runtime/frontend_records.h); the network play
// fills it in.
#pragma once

#include "runtime/frontend_records.h"
