/*
 * Picks the executable out of the root's directory listing whatever its letter case, reads it
 * whole and maps it under an identity taken from its own bytes.
 */
#include "support/installed_image.h"

#include <algorithm>
#include <cctype>

#include "install/directories.h"
#include "install/exe_image.h"
#include "install/pecompact.h"

namespace velora::test_support {

bool read_installed_image(const std::string& root, std::vector<std::uint8_t>& image, std::string& why) {
    for (const std::string& name : platform::directory_names(root)) {
        std::string low = name;
        std::transform(low.begin(), low.end(), low.begin(), [](unsigned char ch) { return std::tolower(ch); });
        if (low != "vlrpcgtdw.exe") continue;
        std::vector<std::uint8_t> file;
        // Opens the name as listed, not `low`, which a case-sensitive file system would not find.
        if (!platform::read_file(root + "/" + name, file, &why)) return false;
        platform::ExeIdentity own;
        // Hashing the file just read makes the expected hash its own, whatever the edition.
        own.packed_fnv1a64 = velora_pecompact::fnv1a64(file.data(), file.size());
        return platform::exe_image_map_pe(file, image, &why, own);
    }
    why = "no VLRPCGTDW.EXE in " + root;
    return false;
}

}  // namespace velora::test_support
