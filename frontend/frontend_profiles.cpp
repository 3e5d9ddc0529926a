/*
 * Keeps player licences and a shared common block in memory, moves them to and from
 * length-prefixed save files, and derives grades, completion and rewards from them. A reload fills
 * the stored licences first, then the common block, whose active slot decides which stored licence
 * is copied into the active record. A save runs the other way: the active record is written to its
 * slot's file, and the stored copy follows only once that file is in place. Disk access goes
 * through ProfileFileOps, so the order of steps in profile_save_file is what protects the old
 * data. The grade queries build on each other: stages, categories or missions, groups, then
 * completion and reward.
 */
#include "frontend/frontend_profiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {

// The host's file system. Descriptors are closed on every path.
class PosixProfileFileOps final : public ProfileFileOps {
public:
    bool read(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes, std::uint64_t& size,
              bool& missing, int& error) override {
        bytes.clear();
        size = 0;
        missing = false;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            missing = error == ENOENT;
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = EISDIR;  // a folder or device under a save file's name is no save
            ::close(fd);
            return false;
        }
        size = static_cast<std::uint64_t>(st.st_size);
        // Too large a file is still a successful read, but with `bytes` empty and `size` set.
        // read_save tells it apart by the two sizes differing: a licence file of 1,041 bytes
        // against a limit of 1,040 ends as invalid, not as unreadable.
        if (size > limit) {
            ::close(fd);
            return true;
        }
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A signal can interrupt the call before any byte has moved; that is no failure, so
            // the read is tried again from the same place.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                ::close(fd);
                bytes.clear();
                return false;
            }
            if (n == 0) break;  // shrank while read: the short copy fails the length check
            done += static_cast<std::size_t>(n);
        }
        bytes.resize(done);
        ::close(fd);
        return true;
    }

    bool write(const std::string& path, const std::uint8_t* data, std::size_t size, int& error) override {
        // Truncating matters because an earlier save that was cut short may have left a longer
        // file under the same name.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            return false;
        }
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // A write that takes nothing sets no errno, so EIO stands in for the cause; going
            // round again could loop for ever.
            if (n <= 0) {
                error = n < 0 ? errno : EIO;
                ::close(fd);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        // The caller renames this file over the real save next. Without the flush, the new name
        // could reach the disk before the contents, and a power loss would leave an empty or
        // partial save.
        if (::fsync(fd) != 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        // Some file systems report a delayed write error only here, so the result counts as part
        // of the write. The descriptor must not be closed a second time after a failure.
        if (::close(fd) != 0) {
            error = errno;
            return false;
        }
        return true;
    }

    bool remove(const std::string& path, int& error) override {
        // A missing file is a success because the first backup of a save has no older .bak to
        // clear away.
        if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
        error = errno;
        return false;
    }

    bool link(const std::string& from, const std::string& to, int& error) override {
        // Fails with EEXIST when `to` is already there, so profile_save_file removes the old
        // backup before it links.
        if (::link(from.c_str(), to.c_str()) == 0) return true;
        error = errno;
        return false;
    }

    bool rename(const std::string& from, const std::string& to, int& error) override {
        if (::rename(from.c_str(), to.c_str()) == 0) return true;
        error = errno;
        return false;
    }

    bool sync_folder(const std::string& folder, int& error) override {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            return false;
        }
        // Some file systems cannot flush a folder; the rename stands there.
        bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
        // The cause is taken before the close below, which may change errno.
        if (!ok) error = errno;
        ::close(fd);
        return ok;
    }
};

std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// `missing` is the normal state of a slot that was never saved and is not counted; load_file
// counts both `unreadable` and `invalid` in `profiles.invalid`.
enum class SaveRead { valid, missing, unreadable, invalid };

// Reads the save at `path`; on `valid`, `payload` points at its record in
// `bytes`, on `unreadable` `error` holds the cause.
SaveRead read_save(ProfileFileOps& ops, const std::string& path, std::size_t record_size,
                   std::vector<std::uint8_t>& bytes, const std::uint8_t*& payload, int& error) {
    std::uint64_t size = 0;
    bool missing = false;
    payload = nullptr;
    // The limit is the length word plus the record, so a licence of 1,036 bytes allows 1,040. A
    // longer file can't be valid and its contents are not loaded.
    if (!ops.read(path, record_size + 4, bytes, size, missing, error))
        return missing ? SaveRead::missing : SaveRead::unreadable;
    // The size comparison catches a file above the limit and one that shrank during the read; the
    // parse then checks the length word. `payload` points into `bytes`, so the caller must keep
    // that vector alive and unchanged while it uses the pointer.
    if (bytes.size() != size || !frontend_profiles_parse_file(bytes.data(), bytes.size(), record_size, payload))
        return SaveRead::invalid;
    return SaveRead::valid;
}

// Reads one save file, or its .bak when the file is missing or invalid.
// Every invalid file met is counted.
bool load_file(FrontendProfiles& profiles, ProfileFileOps& ops, const std::string& folder, const std::string& name,
               std::size_t record_size, std::uint8_t* out) {
    const std::string main_path = join(folder, name);
    // The main file comes first, so the older .bak is used only when the main file yields no valid
    // record.
    const std::string paths[2] = {main_path, main_path + ".bak"};
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> bytes;
        const std::uint8_t* payload = nullptr;
        int error = 0;
        switch (read_save(ops, path, record_size, bytes, payload, error)) {
        case SaveRead::missing:
            continue;
        case SaveRead::unreadable:
            // The cause stays in `profiles.error` even when the .bak then loads, so a set error
            // does not mean that the record was lost.
            profiles.error = error;
            profiles.invalid += 1;
            continue;
        case SaveRead::invalid:
            profiles.invalid += 1;
            continue;
        case SaveRead::valid:
            // The only write to `out`: when neither file is valid, the record keeps what it held
            // before.
            std::memcpy(out, payload, record_size);
            profiles.files += 1;
            return true;
        }
    }
    return false;
}

// Whether the file at `path` is a valid save of `record_size` bytes.
bool valid_file(ProfileFileOps& ops, const std::string& path, std::size_t record_size) {
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* payload = nullptr;
    int error = 0;
    return read_save(ops, path, record_size, bytes, payload, error) == SaveRead::valid;
}

// Writes one save file through profile_save_file; `placed` runs once the
// new file has replaced the old one, and a failure after that still
// answers false.
template <typename Placed>
bool save_file(FrontendProfiles& profiles, ProfileFileOps& ops, const std::string& folder, const std::string& name,
               const std::uint8_t* record, std::size_t record_size, Placed placed) {
    int error = 0;
    bool in_place = false;
    const bool ok = profile_save_file(ops, folder, name, record, record_size, error, in_place);
    // Tested apart from `ok`, since a failed folder flush comes after the rename. Memory must then
    // follow the file that is already in place, although the caller is told false.
    if (in_place) {
        placed();
        profiles.saves += 1;
    }
    if (!ok) profiles.error = error;
    return ok;
}

// Reads the slot from the common block and answers kLicenseSlots for "none", so callers test for
// `< kLicenseSlots` before indexing. The default of -1 and any other value out of range end there.
std::size_t active_slot(const FrontendProfiles& profiles) {
    std::int32_t slot = static_cast<std::int32_t>(Bytes::load32(profiles.common.data() + kLicenseCommonActiveOffset));
    return slot >= 0 && slot < static_cast<std::int32_t>(kLicenseSlots) ? static_cast<std::size_t>(slot)
                                                                         : kLicenseSlots;
}

bool in_use(const LicenseRecord& licence) { return (licence[kLicenseFlagsOffset] & 1) != 0; }

constexpr std::uint32_t kNoGrade = 7;
// Groups 0 to 3 cover the categories from start up to, but not including, end: group 1 is
// categories 5 to 13. Each start equals the end before it, so no category is skipped or counted
// twice.
constexpr std::uint32_t kGroupStart[4] = {0, 5, 14, 25};
constexpr std::uint32_t kGroupEnd[4] = {5, 14, 25, 40};
// How many 4-bit grades are read at each of a mission's fifteen positions. They add up to 3 + 6 +
// 12 + 20 = 41, the divisor in frontend_mission_grade_4e8230; changing an entry means changing
// that number too.
constexpr std::uint32_t kStageRequests[15] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4};
// The last entry, category 39 and stage 4, is at 477 + 195 + 4 = 676.
constexpr std::size_t kCategoryGrades = 477;  // stage j of category c at +477 + 5 c + j
// Grade points of grades 0 to 7 (0x632E6C).
constexpr float kGradePoints[8] = {10.0f, 20.0f, 30.0f, 40.0f, 60.0f, 80.0f, 100.0f, 0.0f};
constexpr float kOneSeventh = std::bit_cast<float>(std::uint32_t{0x3E124925});  // 0x59DCE0

}  // namespace VLR_UNITY_ID
}  // namespace

// Up to the final rename the current file is only read or given a second name, so a failure at any
// earlier step leaves it as it was.
bool profile_save_file(ProfileFileOps& ops, const std::string& folder, const std::string& name,
                       const std::uint8_t* record, std::size_t record_size, int& error, bool& placed) {
    using namespace VLR_UNITY_ID;
    placed = false;
    if (folder.empty()) {
        error = ENOENT;
        return false;
    }
    const std::string path = join(folder, name);
    const std::string fresh = path + ".new";
    const std::string backup = path + ".bak";
    std::vector<std::uint8_t> bytes(record_size + 4);
    Bytes::store32(bytes.data(), static_cast<std::uint32_t>(record_size));
    // The guard allows a null `record` with size 0, as memcpy requires valid pointers even for no
    // bytes.
    if (record_size != 0) std::memcpy(bytes.data() + 4, record, record_size);
    // The partial file is cleared away on a best effort; its own error goes to `ignored` so that
    // `error` still tells why the write failed.
    if (!ops.write(fresh, bytes.data(), bytes.size(), error)) {
        int ignored = 0;
        ops.remove(fresh, ignored);
        return false;
    }
    // The current file becomes the backup only when it is a sound one: an
    // invalid file must not push a good backup out while the new file is not
    // in place yet.
    if (valid_file(ops, path, record_size)) {
        // While the old backup is gone and the link not yet made, the current file is still whole
        // under its own name and the new one is already flushed. A failure of either call leads to
        // the copy below.
        if (!ops.remove(backup, error) || !ops.link(path, backup, error)) {
            // Where the file system has no links, a flushed copy serves.
            std::vector<std::uint8_t> current;
            std::uint64_t size = 0;
            bool missing = false;
            const std::string copy = backup + ".new";
            // The copy gets a name of its own first, so a cut-short copy never stands as the .bak.
            // A failure here returns with the .new file left behind; the next save overwrites it.
            if (!ops.read(path, record_size + 4, current, size, missing, error) ||
                !ops.write(copy, current.data(), current.size(), error) || !ops.rename(copy, backup, error))
                return false;
        }
    }
    // Replaces the name in one step. Where the backup is a link, the old contents live on under
    // .bak, because the rename moves only the name.
    if (!ops.rename(fresh, path, error)) return false;
    // Set before the folder flush, since a failure there does not undo the rename.
    placed = true;
    return ops.sync_folder(folder, error);
}

ProfileFileOps& profile_file_ops_posix() {
    using namespace VLR_UNITY_ID;
    // One shared object is enough, as the class holds no state; it is built at the first call.
    static PosixProfileFileOps ops;
    return ops;
}

std::string frontend_license_file_name(std::uint32_t slot) { return "License" + std::to_string(slot + 1) + ".dat"; }

bool frontend_profiles_parse_file(const std::uint8_t* data, std::uint64_t size, std::uint64_t record_size,
                                  const std::uint8_t*& payload) {
    payload = nullptr;
    // The size test must come first: it keeps the length read inside the data and stops `size - 4`
    // from wrapping round.
    if (data == nullptr || size < 4) return false;
    std::uint64_t length = Bytes::load32(data);
    // A licence file of 1,040 bytes must carry 1,036 here. Both comparisons are needed: the first
    // finds a cut or extended file, the second a well-formed file of another record type.
    if (length != size - 4 || length != record_size) return false;
    payload = data + 4;
    return true;
}

std::uint32_t frontend_profiles_next_key(const FrontendProfiles& profiles) {
    using namespace VLR_UNITY_ID;
    for (const LicenseRecord& licence : profiles.licences)
        if (in_use(licence)) return 1;
    return 21;
}

// Looks at the slot number alone; the licence stored there need not be in use.
std::uint32_t frontend_profiles_selected(const FrontendProfiles& profiles) {
    using namespace VLR_UNITY_ID;
    return active_slot(profiles) < kLicenseSlots ? 1 : 0;
}

std::uint32_t frontend_profiles_active(const FrontendProfiles& profiles) {
    using namespace VLR_UNITY_ID;
    std::uint32_t count = 0;
    for (const LicenseRecord& licence : profiles.licences) count += in_use(licence) ? 1 : 0;
    return count;
}

// Clears the key as well, so a key has to be written after the reset, as the bank initialisation
// does.
void frontend_license_reset_4471a0(Bytes licence) {
    using namespace VLR_UNITY_ID;
    licence.require(kLicenseRecordSize);
    std::memset(licence.data, 0, kLicenseRecordSize);
    licence.putf(kLicenseMilesOffset, 0.0f);
    std::memset(licence.data + kLicenseGradesOffset, static_cast<int>(kNoGrade), kLicenseGradesEnd - kLicenseGradesOffset);
    for (std::size_t i = 0; i < kLicenseCourseWords; ++i) {
        // Each course word holds four 4-bit grades, and 0x77 in both bytes sets all four to 7, no
        // grade.
        licence.data[kLicenseCourseWordsOffset + 2 * i] = 0x77;
        licence.data[kLicenseCourseWordsOffset + 2 * i + 1] = 0x77;
    }
}

void frontend_common_record_reset_447100(Bytes record) {
    record.require(176);
    record.data[0] = 0;
    for (std::size_t at = 4; at <= 108; at += 4) record.put32(at, 0);
    // Eight pairs of 8 bytes fill +112 to +175, the end of the record.
    for (std::size_t k = 0; k < 8; ++k) {
        record.puti(112 + 8 * k, -32767);
        record.puti(116 + 8 * k, 32768);
    }
}

void frontend_common_defaults_4485e0(Bytes common) {
    common.require(kLicenseCommonSize);
    common.puti(0, -1);
    // The tables lie end to end: 4 + 320 * 32 = 10244, then 200 * 48 more is 19844, 620 * 28 more
    // is 37204 and 40 * 88 more is 40724, after which the 48- and 28-byte tables repeat. The first
    // 20 bytes of each entry are not touched.
    for (std::size_t i = 0; i < 320; ++i) {
        std::size_t e = 4 + 32 * i;
        common.put32(e + 20, 0);
        common.put32(e + 24, 0);
        common.data[e + 28] = 0;
    }
    auto table48 = [&](std::size_t base) {
        for (std::size_t i = 0; i < 200; ++i) {
            std::size_t e = base + 48 * i;
            for (std::size_t w = 20; w <= 40; w += 4) common.put32(e + w, 0);
            common.data[e + 44] = 0;
        }
    };
    auto table28 = [&](std::size_t base) {
        for (std::size_t i = 0; i < 620; ++i) {
            std::size_t e = base + 28 * i;
            common.put32(e + 20, 0);
            common.data[e + 24] = 0;
        }
    };
    table48(10244);
    table28(19844);
    for (std::size_t i = 0; i < 40; ++i) {
        std::size_t e = 37204 + 88 * i;
        for (std::size_t w = 20; w <= 80; w += 4) common.put32(e + w, 0);
        common.data[e + 84] = 0;
    }
    table48(40724);
    table28(50324);
    // The last record ends at 68404 + 176 = 68580, the size of the whole block.
    for (std::size_t at : {67876u, 68052u, 68228u, 68404u}) frontend_common_record_reset_447100(common.sub(at, 176));
}

void frontend_profiles_start(FrontendProfiles& profiles) {
    // Without this guard a later call would wipe the common block and active record that a reload
    // has filled.
    if (profiles.started) return;
    frontend_common_defaults_4485e0(Bytes(profiles.common.data(), profiles.common.size()));
    frontend_license_reset_4471a0(Bytes(profiles.active.data(), profiles.active.size()));
    profiles.started = 1;
}

void frontend_profiles_initialize_bank_4162d0(FrontendProfiles& profiles, const std::array<std::uint32_t, 4>& keys) {
    for (std::size_t i = 0; i < kLicenseSlots; ++i) {
        Bytes licence(profiles.licences[i].data(), kLicenseRecordSize);
        frontend_license_reset_4471a0(licence);
        licence.put32(kLicenseKeyOffset, keys[i]);
    }
    profiles.initialized = 1;
}

std::uint32_t frontend_profiles_reload_416380(FrontendProfiles& profiles, const std::string& folder,
                                              ProfileFileOps& ops) {
    using namespace VLR_UNITY_ID;
    profiles.queried += 1;
    std::uint32_t loaded = 0;
    for (std::uint32_t slot = 0; slot < kLicenseSlots; ++slot) {
        if (load_file(profiles, ops, folder, frontend_license_file_name(slot), kLicenseRecordSize,
                      profiles.licences[slot].data()))
            loaded += 1;
    }
    // Its result is left out of `loaded`, which counts licences only, though load_file still adds
    // it to `files` or `invalid`.
    load_file(profiles, ops, folder, kLicenseCommonFile, kLicenseCommonSize, profiles.common.data());
    // Has to follow the common block's load, because that file may name another active slot.
    std::size_t slot = active_slot(profiles);
    // A slot whose licence is not in use leaves the active record alone. Otherwise the copy
    // replaces it, along with changes not yet saved.
    if (slot < kLicenseSlots && in_use(profiles.licences[slot])) profiles.active = profiles.licences[slot];
    profiles.loaded = loaded;
    return loaded;
}

bool frontend_profiles_save_416420(FrontendProfiles& profiles, const std::string& folder, ProfileFileOps& ops) {
    using namespace VLR_UNITY_ID;
    std::size_t slot = active_slot(profiles);
    if (slot >= kLicenseSlots) return false;
    // The change bit is cleared in a copy, so a save that fails early leaves the active record
    // still marked as changed.
    LicenseRecord record = profiles.active;
    record[kLicenseFlagsOffset] &= static_cast<std::uint8_t>(~2u);
    return save_file(profiles, ops, folder, frontend_license_file_name(static_cast<std::uint32_t>(slot)),
                     record.data(), record.size(), [&] {
                         profiles.licences[slot] = record;
                         profiles.active[kLicenseFlagsOffset] &= static_cast<std::uint8_t>(~2u);
                     });
}

bool frontend_profiles_save_common_4164d0(FrontendProfiles& profiles, const std::string& folder,
                                          ProfileFileOps& ops) {
    using namespace VLR_UNITY_ID;
    return save_file(profiles, ops, folder, kLicenseCommonFile, profiles.common.data(), profiles.common.size(), [] {});
}

// For n = 13 this reads bit 5 of byte 41. The last n inside the 1,036-byte record is 7967.
std::uint8_t unlocked_4474e0(const LicenseRecord& licence, std::uint32_t n) {
    const std::uint64_t index = std::uint64_t{kLicenseUnlockOffset} + n / 8;
    if (index >= licence.size()) throw std::out_of_range("array::at");
    return static_cast<std::uint8_t>((licence[static_cast<std::size_t>(index)] >> (n % 8)) & 1);
}

std::uint32_t frontend_category_grade_4e81d0(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                             std::uint32_t category) {
    using namespace VLR_UNITY_ID;
    if (category > 39 || (tables.flags[3] & 1) == 0) return kNoGrade;
    std::uint32_t stages = tables.race_counts[category];
    if (stages == 0) return kNoGrade;
    std::uint32_t sum = 0;
    for (std::uint32_t j = 0; j < stages; ++j) {
        std::uint32_t grade = licence.at(kCategoryGrades + 5 * category + j);
        // One ungraded stage leaves the whole category without a grade, unlike a mission, where it
        // only adds nothing.
        if (grade == kNoGrade) return kNoGrade;
        sum += grade;
    }
    // The division drops the fraction: stage grades 6, 6, 5 and 6 give 23 / 4 = 5.
    return sum / stages;
}

std::uint32_t frontend_mission_grade_4e8230(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                            std::uint32_t mission) {
    using namespace VLR_UNITY_ID;
    if (mission > 2 || tables.flags[mission] != 1) return kNoGrade;
    std::uint32_t sum = 0;
    for (std::uint32_t position = 0; position < 15; ++position) {
        // The table gives the course for each position, fifteen to a mission, and the course picks
        // the 16-bit word, low byte first, whose 4-bit grades are read below.
        std::uint32_t course = tables.championship_types[15 * mission + position];
        std::size_t at = kLicenseCourseWordsOffset + 2 * static_cast<std::size_t>(course);
        std::uint32_t word = licence.at(at) | (static_cast<std::uint32_t>(licence.at(at + 1)) << 8);
        for (std::uint32_t k = 0; k < kStageRequests[position]; ++k) {
            std::uint32_t grade = (word >> (4 * k)) & 15;
            // Grades are shifted up by one so that grade 0 still counts for more than no grade.
            sum += grade == kNoGrade ? 0 : grade + 1;
        }
    }
    // Takes the mean over all 41 grades and undoes the shift: all at 6 give 287 / 41 - 1 = 6.
    // Below 41 the quotient is 0, and subtracting 1 would wrap.
    return sum < 41 ? kNoGrade : sum / 41 - 1;
}

bool frontend_group_grade_4e82a0(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                 std::uint32_t group, std::uint32_t& out) {
    using namespace VLR_UNITY_ID;
    out = kNoGrade;
    if (group > 6) return false;
    if (group >= 4) {
        out = frontend_mission_grade_4e8230(licence, tables, group - 4);
        return out != kNoGrade;
    }
    std::uint32_t total = 0;
    for (std::uint32_t c = kGroupStart[group]; c < kGroupEnd[group]; ++c) {
        std::uint32_t grade = frontend_category_grade_4e81d0(licence, tables, c);
        if (grade != kNoGrade) total += grade + 1;
    }
    // Divides by all the group's categories, so ungraded ones pull the result down. In group 0,
    // four categories at 6 and one without a grade give 28 / 5 = 5, hence grade 4.
    std::uint32_t quotient = total / (kGroupEnd[group] - kGroupStart[group]);
    if (quotient < 1) return false;
    out = quotient - 1;
    return true;
}

// Repeats the table tests of the category and mission graders without touching a licence; a change
// to their conditions must be made here too.
bool frontend_group_grade_reads_licence(const LicenseProgressTables& tables, std::uint32_t group) {
    using namespace VLR_UNITY_ID;
    if (group > 6) return false;
    if (group >= 4) return tables.flags[group - 4] == 1;
    if ((tables.flags[3] & 1) == 0) return false;
    for (std::uint32_t c = kGroupStart[group]; c < kGroupEnd[group]; ++c)
        if (tables.race_counts[c] != 0) return true;
    return false;
}

std::uint32_t frontend_license_completion_447400(const LicenseRecord& licence, const LicenseProgressTables& tables,
                                                 double& out) {
    using namespace VLR_UNITY_ID;
    if (tables.mode != 32) {
        out = 0.0;  // the completion shown outside the licence state (0x619A34)
        return 1;
    }
    float sum = 0.0f;
    for (std::uint32_t group = 0; group < 7; ++group) {
        std::uint32_t grade = kNoGrade;
        // The answer can be ignored: `grade` is set to 7 when there is none, and that adds 0
        // points.
        frontend_group_grade_4e82a0(licence, tables, group, grade);
        sum += kGradePoints[grade < 8 ? grade : kNoGrade];
    }
    // The product of two singles is exact in double, so one rounding to
    // single gives the x87 unit's single-precision product.
    out = static_cast<double>(static_cast<float>(static_cast<double>(sum) *
                                                 static_cast<double>(kOneSeventh)));
    return 1;
}

bool native_license_progress_tables(const NativeRuntimeContext& context, LicenseProgressTables& tables) {
    tables = LicenseProgressTables{};
    tables.mode = 32;
    return frontend_license_progress_tables(context.frontend.race_pack, context.frontend.assignment_pack,
                                            context.frontend.course_tables, context.mode.current, tables);
}

std::uint32_t native_mission_reward_499730(NativeRuntimeContext& context, bool record) {
    using namespace VLR_UNITY_ID;
    LicenseProgressTables tables;
    if (!native_license_progress_tables(context, tables)) return 0xFFFFFFFF;
    FrontendProfiles& profiles = context.frontend.profiles;
    std::uint32_t grades[7];
    std::uint32_t sum = 0;
    for (std::uint32_t group = 0; group < 7; ++group) {
        frontend_group_grade_4e82a0(profiles.active, tables, group, grades[group]);
        // Uses the same shift by one, so seven groups at grade 6 give 49, tested first because the
        // search below would answer 6 for them.
        sum += grades[group] == kNoGrade ? 0 : grades[group] + 1;
    }
    auto rewarding = [](std::uint32_t grade) { return grade >= 4 && grade <= 6; };
    std::uint32_t reward = 0xFFFFFFFF;
    if (sum == 49) {
        reward = 8;
    } else {
        // The answer is a group's number, not its grade: the highest group graded 4 to 6 wins. The
        // loop stops at 1 because an unsigned counter is always >= 0; group 0 is tested after it.
        for (std::uint32_t group = 6; group >= 1; --group) {
            if (rewarding(grades[group])) {
                reward = group;
                break;
            }
        }
        if (reward == 0xFFFFFFFF && rewarding(grades[0])) reward = 0;
    }
    Bytes active(profiles.active.data(), profiles.active.size());
    // The mask keeps the shift below 32 for every value of `reward`, 0xFFFFFFFF included.
    std::uint32_t bit = 1u << (reward & 31);
    std::uint32_t recorded = active.u32(kLicenseRewardsOffset);
    // Only the one reward chosen above is checked; when it is already recorded, no lower group is
    // tried.
    if ((recorded & bit) != 0) return 0xFFFFFFFF;
    if (!record) return reward;
    // Changes the active record in memory only; it reaches the disk with
    // frontend_profiles_save_416420.
    active.put32(kLicenseRewardsOffset, recorded | bit);
    profiles.flags |= 2;
    return reward;
}

std::uint32_t native_runtime_license_completion(const NativeRuntimeContext& context, const LicenseRecord& licence,
                                                double& out) {
    LicenseProgressTables tables;
    // On this path `out` is not written, so callers must check for 0 before they read it.
    if (!native_license_progress_tables(context, tables)) return 0;
    return frontend_license_completion_447400(licence, tables, out);
}

}  // namespace velora::platform
