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

// How asking for the installation folder ended.
enum class FolderChoice {
    chosen,       // `folder` holds the answer
    cancelled,    // a dialog or prompt was shown and the player gave no folder
    unavailable,  // nothing could be shown: headless, no dialog program, no terminal
};

// Asks for the installation folder: nothing when headless; else a zenity or
// kdialog folder dialog when a display is present; else a prompt on the
// terminal (standard input and error both terminals); else nothing.
FolderChoice ask_retail_directory(std::string& folder);

// True and the folder when ask_retail_directory gives one.
bool choose_retail_directory(std::string& folder);

// The message of the folder dialog.
extern const char* const kChooseFolderMessage;

// Runs `argv` (no shell) and collects its standard output; false when it
// could not start or did not exit with 0.
bool run_for_output(const std::vector<std::string>& argv, std::string& output);
// The full path of `program` found in PATH, or empty.
std::string find_program(const std::string& program);

}  // namespace velora::mac
