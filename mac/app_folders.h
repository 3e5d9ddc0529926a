// Where the application stands, where its saves go, and asking the player
// for the installation folder.
#pragma once

#include "app/user_paths.h"

#include <string>
#include <vector>

namespace velora::mac {

// The folder of the running executable: the path it was started by when
// that holds a '/' (made absolute, links kept, so a link placed in the
// game's folder finds the game), else the folder of /proc/self/exe.
std::string application_folder();

// Asks for the installation folder: "cancelled" when headless; else a
// zenity or kdialog folder dialog when a display is present; else a prompt
// on the terminal; else "cancelled". True and the folder on success.
bool choose_retail_directory(std::string& folder);

// The message of the folder dialog.
extern const char* const kChooseFolderMessage;

// Runs `argv` (no shell) and collects its standard output; false when it
// could not start or did not exit with 0.
bool run_for_output(const std::vector<std::string>& argv, std::string& output);
// The full path of `program` found in PATH, or empty.
std::string find_program(const std::string& program);

}  // namespace velora::mac
