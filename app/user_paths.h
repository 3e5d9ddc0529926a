// The player's saves folder. Plain file-system work with no window or
// dialog, so the host's folder set-up can use it below the platform layer.
#pragma once

#include <string>

namespace velora::mac {

struct Paths {
    std::string saves;
};

// $XDG_DATA_HOME (else $HOME/.local/share) followed by "VeloraMac/Saves",
// created with its parents.
bool user_paths(Paths& paths, std::string& error);

}  // namespace velora::mac
