// rankings.dat, the records book on disk: read only when it is whole
// (exactly the length word 11408 and the 11,408 bytes of the book), else its
// backup; written through the licence files' writer, so a save that stops
// half-way leaves the old book or the new one, never a mix.
#include <cstring>
#include <vector>

#include "frontend/frontend_profiles.h"
#include "race_end/race_records_book.h"

namespace velora::platform {

const std::uint8_t* rankings_file_payload(const std::uint8_t* data, std::uint64_t size) {
    const std::uint8_t* payload = nullptr;
    if (size != kRankingsFileBytes) return nullptr;
    return frontend_profiles_parse_file(data, size, kBookBytes, payload) ? payload : nullptr;
}

RankingsLoad rankings_load(ProfileFileOps& ops, const std::string& folder, std::uint8_t* book, std::string* why) {
    const std::string path = folder.empty() || folder.back() == '/' ? folder + kRankingsFile
                                                                      : folder + "/" + kRankingsFile;
    const std::string paths[2] = {path, path + ".bak"};
    bool refused = false;
    for (int i = 0; i < 2; ++i) {
        std::vector<std::uint8_t> bytes;
        std::uint64_t size = 0;
        bool missing = false;
        int error = 0;
        // One byte over the file's size tells a long file from a whole one.
        if (!ops.read(paths[i], kRankingsFileBytes + 1, bytes, size, missing, error)) {
            if (!missing) {
                refused = true;
                if (why) *why = paths[i] + ": unreadable (" + std::strerror(error) + ")";
            }
            continue;
        }
        const std::uint8_t* payload = rankings_file_payload(bytes.data(), bytes.size() == size ? size : 0);
        if (payload == nullptr) {
            refused = true;
            if (why) *why = paths[i] + ": not a records book of 11,412 bytes (" + std::to_string(size) + " bytes)";
            continue;
        }
        std::memcpy(book, payload, kBookBytes);
        return i == 0 ? RankingsLoad::loaded : RankingsLoad::loaded_backup;
    }
    return refused ? RankingsLoad::refused : RankingsLoad::missing;
}

bool rankings_save(ProfileFileOps& ops, const std::string& folder, const std::uint8_t* book, int& error) {
    bool placed = false;
    profile_save_file(ops, folder, kRankingsFile, book, kBookBytes, error, placed);
    return placed;
}

}  // namespace velora::platform
