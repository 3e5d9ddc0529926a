// What the native runtime holds of the native frontend screens: the board
// records and the showroom, records that the context holds in place
// (runtime/frontend_records.h). The screens fill them in.
#pragma once

#include "runtime/frontend_records.h"
