// The render core of the bulk set, family by family.
#pragma once

#include "translated/routines/pmt_release.h"
#include "translated/routines/render_device_state.h"
#include "translated/routines/render_frame_helpers.h"
#include "translated/routines/render_models.h"
#include "translated/routines/render_resources.h"
#include "translated/routines/settings_reader.h"
