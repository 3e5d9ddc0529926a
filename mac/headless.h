// Whether this run has no person in front of it: CI and the tests run SDL
// with a dummy or offscreen video driver, and VLR_HOST_HEADLESS forces it.
// Read from the environment, so it answers before SDL starts.
#pragma once

namespace velora::mac {

bool headless();

}  // namespace velora::mac
