/*
 * Picks a base folder from the environment, creates the saves folder below it and stores the path
 * in paths after checking that a directory is there.
 */
#include "app/user_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace velora::mac {

bool user_paths(Paths& paths, std::string& error) {
    std::string base;
    const char* data_home = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset; taken literally, it would put the saves under the
    // file-system root.
    if (data_home != nullptr && data_home[0] != '\0') {
        base = data_home;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            error = "no Application Support folder: neither XDG_DATA_HOME nor HOME is set";
            return false;
        }
        base = std::string(home) + "/.local/share";
    }
    const std::string saves = base + "/VeloraMac/Saves";
    std::error_code ec;
    std::filesystem::create_directories(saves, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    if (!std::filesystem::is_directory(saves, ec)) {
        error = "not a directory: " + saves;
        return false;
    }
    paths.saves = saves;
    return true;
}

}  // namespace velora::mac
