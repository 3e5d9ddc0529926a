// rankings.dat's reader on arbitrary bytes: the first byte says which of the
// file and its backup exist, the next two where the file's bytes end and
// the backup's begin. Whatever they hold, the book takes one whole records
// book (the file's if it is one, else the backup's) or stays as it was.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frontend/frontend_profiles.h"
#include "fuzz/readers/memory_profile_files.h"
#include "race_end/race_records_book.h"

namespace {

using namespace velora::platform;

using MemoryFiles = velora::fuzzing::MemoryFiles;

bool whole(const std::vector<std::uint8_t>& file) {
    return file.size() == kRankingsFileBytes && file[0] == 0x90 && file[1] == 0x2C && file[2] == 0 && file[3] == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool has_main = (data[0] & 1) != 0;
    const bool has_backup = (data[0] & 2) != 0;
    const std::size_t split = std::min<std::size_t>(size - 3, (std::size_t{data[1]} << 8 | data[2]) * 4);
    MemoryFiles files;
    const std::vector<std::uint8_t> main(data + 3, data + 3 + split), backup(data + 3 + split, data + size);
    if (has_main) files.files["saves/rankings.dat"] = main;
    if (has_backup) files.files["saves/rankings.dat.bak"] = backup;

    std::vector<std::uint8_t> book(kBookBytes, 0xA5);
    const RankingsLoad result = rankings_load(files, "saves", book.data());
    const std::vector<std::uint8_t>* want = nullptr;
    if (has_main && whole(main))
        want = &main;
    else if (has_backup && whole(backup))
        want = &backup;
    const RankingsLoad expected = want == &main     ? RankingsLoad::loaded
                                  : want != nullptr ? RankingsLoad::loaded_backup
                                  : has_main || has_backup ? RankingsLoad::refused
                                                           : RankingsLoad::missing;
    if (result != expected) __builtin_trap();
    if (want != nullptr ? std::memcmp(book.data(), want->data() + 4, kBookBytes) != 0
                        : book != std::vector<std::uint8_t>(kBookBytes, 0xA5))
        __builtin_trap();
    return 0;
}
