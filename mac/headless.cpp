#include "mac/headless.h"

#include <cstdlib>
#include <cstring>

namespace velora::mac {

bool headless() {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return true;
    }
    const char* forced = std::getenv("VLR_HOST_HEADLESS");
    return forced != nullptr && forced[0] != '\0';
}

}  // namespace velora::mac
