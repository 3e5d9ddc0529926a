// The render core of the bulk set, family by family.
#pragma once

#include "translated/routines/render/pmt_release.h"
#include "translated/routines/render/render_device_state.h"
#include "translated/routines/render/render_frame_helpers.h"
#include "translated/routines/render/render_models.h"
#include "translated/routines/render/render_resources.h"
#include "translated/routines/loading/settings_reader.h"
