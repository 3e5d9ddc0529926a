// The player's own executable for the opt-in checks that run when
// VLR_TEST_GAME_ROOT names an installation (never in CI).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_support {

// Maps the installation's executable into `image` without the identity
// check, so any edition's constants can be read; false with the reason in
// `why` when there is no executable or it cannot be mapped.
bool read_installed_image(const std::string& root, std::vector<std::uint8_t>& image, std::string& why);

}  // namespace velora::test_support
