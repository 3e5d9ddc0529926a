#include "install/directories.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velora::platform {

std::vector<std::string> directory_names(const std::string& path, bool* opened) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (opened) *opened = dir != nullptr;
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

std::string without_slash(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path.substr(0, path.size() - 1);
    return path;
}

bool is_directory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool make_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    // A file of that name is not the folder the caller is about to write into.
    return errno == EEXIST && is_directory(path);
}

bool remove_directory(const std::string& path) {
    struct stat info;
    // lstat: a link to a directory is not the directory, and rmdir would refuse it anyway.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return rmdir(path.c_str()) == 0;
}

}  // namespace velora::platform
