// Whether this run has no person in front of it: CI and the tests run SDL
// with a dummy or offscreen video driver, and VLR_HOST_HEADLESS forces it;
// both are read from the environment, so it answers before SDL starts.
// Once SDL's video is up, a machine without a display where SDL could only
// open its dummy or offscreen driver counts as headless too.
#pragma once

namespace velora::mac {

bool headless();

}  // namespace velora::mac
