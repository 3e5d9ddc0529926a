// What the native runtime holds of the frontend toolkit: the animated
// sprites and the record manager, records that the context holds in place
// (runtime/frontend_records.h). The frontend subsystem fills them in.
#pragma once

#include "runtime/frontend_records.h"
