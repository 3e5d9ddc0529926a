// The few directory operations that the installation reader, the executable
// search and the cache folders need.
#pragma once

#include <string>
#include <vector>

namespace velora::platform {

// The entry names of `path` in the order the file system lists them, "." and
// ".." included. `opened` (may be null) tells whether the directory could be
// opened; one that cannot gives an empty list.
std::vector<std::string> directory_names(const std::string& path, bool* opened = nullptr);

// One trailing '/' or '\' removed.
std::string without_slash(const std::string& path);

// True when `path` exists and is a directory (a link to one counts).
bool is_directory(const std::string& path);

// Creates the directory with mode 0777 less the file-creation mask; true when
// it was created or already is a directory.
bool make_directory(const std::string& path);

// Removes `path` when it is an empty directory; false when it is missing, not
// a directory or not empty.
bool remove_directory(const std::string& path);

}  // namespace velora::platform
