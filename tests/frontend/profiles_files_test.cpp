// The licence profiles' save files on real folders: round trips, damaged
// files with and without a backup, and saves cut short after every file
// operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "frontend/frontend_profiles.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::TempDir;

std::vector<std::uint8_t> file_bytes(std::uint32_t length_word, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> bytes(4 + payload.size());
    velora::driving::Bytes::store32(bytes.data(), length_word);
    std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
    return bytes;
}

void put_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool present(const std::string& path) { return std::ifstream(path).good(); }

// A licence whose every byte carries `seed`, so a torn or mixed record shows.
LicenseRecord licence_of(std::uint8_t seed) {
    LicenseRecord r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(seed + i * 7);
    r[kLicenseFlagsOffset] = 1;  // in use, not changed
    return r;
}

// Profiles with slot `slot` active and holding `licence`.
std::unique_ptr<FrontendProfiles> active_profiles(std::uint32_t slot, const LicenseRecord& licence) {
    auto p = std::make_unique<FrontendProfiles>();
    frontend_profiles_start(*p);
    frontend_profiles_initialize_bank_4162d0(*p, {1, 2, 3, 4});
    velora::driving::Bytes::store32(p->common.data(), slot);
    p->active = licence;
    return p;
}

class ProfileFiles : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir_.file(name); }
    std::unique_ptr<FrontendProfiles> reloaded() {
        auto p = std::make_unique<FrontendProfiles>();
        frontend_profiles_start(*p);
        frontend_profiles_initialize_bank_4162d0(*p, {1, 2, 3, 4});
        frontend_profiles_reload_416380(*p, dir_.path());
        return p;
    }
    TempDir dir_{"vlr-profiles-"};
};

TEST_F(ProfileFiles, EachLicenceAndTheCommonBlockComeBackAsSaved) {
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        LicenseRecord licence = licence_of(static_cast<std::uint8_t>(10 + slot));
        licence[kLicenseFlagsOffset] = 3;  // changed: the saved copy drops the bit
        auto p = active_profiles(slot, licence);
        p->common[100] = static_cast<std::uint8_t>(slot + 50);
        ASSERT_TRUE(frontend_profiles_save_416420(*p, dir_.path()));
        ASSERT_TRUE(frontend_profiles_save_common_4164d0(*p, dir_.path()));
        EXPECT_EQ(p->active[kLicenseFlagsOffset], 1u);
        EXPECT_EQ(p->licences[slot], p->active);

        auto back = reloaded();
        LicenseRecord expected = licence;
        expected[kLicenseFlagsOffset] = 1;
        EXPECT_EQ(back->licences[slot], expected);
        EXPECT_EQ(back->common, p->common);
        EXPECT_EQ(back->active, expected) << "the common block's active slot selects the licence";
        EXPECT_EQ(back->loaded, slot + 1);
        EXPECT_EQ(back->invalid, 0u);
    }
    const std::vector<std::uint8_t> raw = [&] {
        std::ifstream in(at("License1.dat"), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_EQ(raw.size(), 1040u);
    EXPECT_EQ((std::vector<std::uint8_t>(raw.begin(), raw.begin() + 4)), (std::vector<std::uint8_t>{0x0C, 0x04, 0, 0}));
    EXPECT_FALSE(present(at("License1.dat.new")));
}

TEST_F(ProfileFiles, SavingWithoutAnActiveSlotOrFolderWritesNothing) {
    auto p = active_profiles(0, licence_of(1));
    velora::driving::Bytes::store32(p->common.data(), 0xFFFFFFFF);
    EXPECT_FALSE(frontend_profiles_save_416420(*p, dir_.path()));
    velora::driving::Bytes::store32(p->common.data(), 4);
    EXPECT_FALSE(frontend_profiles_save_416420(*p, dir_.path()));
    velora::driving::Bytes::store32(p->common.data(), 0);
    EXPECT_FALSE(frontend_profiles_save_416420(*p, ""));
    EXPECT_FALSE(frontend_profiles_save_common_4164d0(*p, ""));
    EXPECT_FALSE(present(at("License1.dat")));
    EXPECT_FALSE(present(at("License5.dat")));
    EXPECT_EQ(p->saves, 0u);
}

// One damaged main file, with and without a sound backup: the backup is
// taken whenever the main file is missing or invalid, and an invalid file is
// counted and never taken.
TEST_F(ProfileFiles, DamagedFilesFallBackToTheBackup) {
    struct File {
        const char* name;
        std::size_t size;
        std::size_t probe;  // a byte offset inside the record that the payloads tell apart
    };
    const File files[] = {{"License2.dat", kLicenseRecordSize, 500}, {"common.dat", kLicenseCommonSize, 60000}};
    struct Damage {
        const char* name;
        int length_delta;   // added to the length word
        int payload_delta;  // added to the payload's size
        bool missing;
    };
    const Damage damages[] = {
        {"short", 0, -1, false},
        {"long", 0, 1, false},
        {"wrong length word", 1, 0, false},
        {"length word and size agree on the wrong size", -1, -1, false},
        {"only the length word", 0, -100000, false},
        {"empty", 0, 0, false},
        {"missing", 0, 0, true},
    };
    for (const File& f : files) {
        for (const Damage& d : damages) {
            for (bool backup : {false, true}) {
                SCOPED_TRACE(std::string(f.name) + ", " + d.name + (backup ? ", with backup" : ", no backup"));
                TempDir dir("vlr-damaged-");
                std::vector<std::uint8_t> good(f.size, 0x11), old(f.size, 0x22);
                if (!d.missing) {
                    std::vector<std::uint8_t> payload = good;
                    payload.resize(static_cast<std::size_t>(
                        std::max<long>(0, static_cast<long>(f.size) + d.payload_delta)));
                    std::vector<std::uint8_t> bytes = file_bytes(static_cast<std::uint32_t>(f.size + d.length_delta), payload);
                    if (std::string(d.name) == "empty") bytes.clear();
                    put_file(dir.file(f.name), bytes);
                }
                if (backup) put_file(dir.file(std::string(f.name) + ".bak"), file_bytes(static_cast<std::uint32_t>(f.size), old));

                auto p = std::make_unique<FrontendProfiles>();
                frontend_profiles_start(*p);
                frontend_profiles_initialize_bank_4162d0(*p, {1, 2, 3, 4});
                const auto before = *p;
                std::uint32_t loaded = frontend_profiles_reload_416380(*p, dir.path());
                const bool licence = f.size == kLicenseRecordSize;
                const std::uint8_t* record = licence ? p->licences[1].data() : p->common.data();
                const std::uint8_t* kept = licence ? before.licences[1].data() : before.common.data();
                if (backup) {
                    EXPECT_EQ(record[f.probe], 0x22);
                    EXPECT_EQ(record[0], 0x22);
                } else {
                    EXPECT_EQ(std::memcmp(record, kept, f.size), 0) << "nothing taken";
                }
                EXPECT_EQ(loaded, licence && backup ? 1u : 0u);
                EXPECT_EQ(p->invalid, d.missing ? 0u : 1u);
                EXPECT_EQ(p->files, backup ? 1u : 0u);
                EXPECT_EQ(frontend_profiles_next_key(*p), 21u) << "no licence in use";
            }
        }
    }
}

TEST_F(ProfileFiles, AnInvalidBackupIsCountedAndNotTaken) {
    put_file(at("License1.dat.bak"), file_bytes(1036, std::vector<std::uint8_t>(1035, 5)));
    auto p = reloaded();
    EXPECT_EQ(p->loaded, 0u);
    EXPECT_EQ(p->invalid, 1u);
    EXPECT_EQ(p->licences[0][kLicenseKeyOffset], 1u);
}

// Runs the host's file operations but dies at one of its changing steps
// (write, remove, link, rename, folder flush): a write at that step leaves
// half its bytes unflushed, every other step does nothing, and every later
// operation fails as the process is gone. With `fail_only` the step fails
// with EIO and the process lives on.
class CutShort final : public ProfileFileOps {
public:
    CutShort(int step, bool links, bool fail_only = false) : step_(step), links_(links), fail_only_(fail_only) {}

    bool read(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes, std::uint64_t& size,
              bool& missing, int& error) override {
        if (dead_) return refuse(error);
        return host().read(path, limit, bytes, size, missing, error);
    }
    bool write(const std::string& path, const std::uint8_t* data, std::size_t size, int& error) override {
        if (cut()) {
            if (!fail_only_) put_file(path, std::vector<std::uint8_t>(data, data + size / 2));
            return refuse(error);
        }
        return host().write(path, data, size, error);
    }
    bool remove(const std::string& path, int& error) override {
        return cut() ? refuse(error) : host().remove(path, error);
    }
    bool link(const std::string& from, const std::string& to, int& error) override {
        if (cut()) return refuse(error);
        if (!links_) {
            error = EPERM;
            return false;
        }
        return host().link(from, to, error);
    }
    bool rename(const std::string& from, const std::string& to, int& error) override {
        return cut() ? refuse(error) : host().rename(from, to, error);
    }
    bool sync_folder(const std::string& folder, int& error) override {
        return cut() ? refuse(error) : host().sync_folder(folder, error);
    }
    int steps() const { return count_; }
    bool dead() const { return dead_; }

private:
    static ProfileFileOps& host() { return profile_file_ops_posix(); }
    bool cut() {
        if (dead_) return true;
        if (++count_ != step_) return false;
        if (!fail_only_) dead_ = true;
        return true;
    }
    bool refuse(int& error) {
        error = EIO;
        return false;
    }
    int step_;
    bool links_;
    bool fail_only_;
    int count_ = 0;
    bool dead_ = false;
};

// Old licence saved, then a new one saved while the process dies after each
// step in turn: a reload finds the old or the new licence whole, never a mix
// and never none. The new one only once the rename is done.
TEST_F(ProfileFiles, ASaveCutShortAtAnyStepLeavesTheOldOrTheNewLicence) {
    const LicenseRecord old_licence = licence_of(40), new_licence = licence_of(90);
    for (bool links : {true, false}) {
        for (bool old_backup : {false, true}) {
            // Count the steps of an uninterrupted save first.
            int total = 0;
            {
                TempDir dir("vlr-count-");
                auto p = active_profiles(2, old_licence);
                ASSERT_TRUE(frontend_profiles_save_416420(*p, dir.path()));
                if (old_backup) {
                    ASSERT_TRUE(frontend_profiles_save_416420(*p, dir.path()));
                }
                p->active = new_licence;
                CutShort counter(-1, links);
                ASSERT_TRUE(frontend_profiles_save_416420(*p, dir.path(), counter));
                total = counter.steps();
            }
            ASSERT_GE(total, links ? 5 : 7);
            for (int step = 1; step <= total + 1; ++step) {
                for (bool fail_only : {false, true}) {
                    SCOPED_TRACE("links " + std::to_string(links) + ", backup " + std::to_string(old_backup) +
                                 ", step " + std::to_string(step) + (fail_only ? ", failed" : ", killed"));
                    TempDir dir("vlr-cut-");
                    auto p = active_profiles(2, old_licence);
                    ASSERT_TRUE(frontend_profiles_save_416420(*p, dir.path()));
                    if (old_backup) {
                        ASSERT_TRUE(frontend_profiles_save_416420(*p, dir.path()));
                    }
                    p->active = new_licence;
                    CutShort ops(step, links, fail_only);
                    const bool saved = frontend_profiles_save_416420(*p, dir.path(), ops);
                    EXPECT_TRUE(present(dir.file("License3.dat"))) << "the file is never absent";

                    auto back = std::make_unique<FrontendProfiles>();
                    frontend_profiles_reload_416380(*back, dir.path());
                    EXPECT_EQ(back->loaded, 1u);
                    const bool is_new = back->licences[2] == new_licence;
                    EXPECT_TRUE(is_new || back->licences[2] == old_licence) << "a whole licence";
                    if (!fail_only) {
                        // The rename of the new file over the old one is the
                        // last step but the folder flush.
                        EXPECT_EQ(saved, step > total);
                        EXPECT_EQ(is_new, step >= total);
                    }
                    if (saved) {
                        EXPECT_TRUE(is_new);
                    }
                    if (!saved) {
                        EXPECT_NE(p->error, 0);
                        EXPECT_EQ(p->licences[2], back->licences[2]) << "memory follows the file in place";
                    }
                }
            }
        }
    }
}

// The host's own write on a disk that takes no byte: the failure and its
// errno reach the save, so a short file is never taken for a saved one.
TEST_F(ProfileFiles, TheHostsWriteReportsADiskThatTakesNothing) {
    if (!present("/dev/full")) GTEST_SKIP() << "no full device on this host";
    const std::vector<std::uint8_t> bytes(64, 0x5A);
    int error = 0;
    EXPECT_FALSE(profile_file_ops_posix().write("/dev/full", bytes.data(), bytes.size(), error));
    EXPECT_EQ(error, ENOSPC);
}

// The host's file operations on what a folder may hold instead of a save:
// each refusal names its cause, and a file over the read limit gives its
// size and no bytes.
TEST_F(ProfileFiles, TheHostsOperationsReportEachRefusalWithItsCause) {
    ProfileFileOps& ops = profile_file_ops_posix();
    const std::string folder = at("sub");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    put_file(at("sub/inside"), {1});
    put_file(at("eight"), std::vector<std::uint8_t>(8, 0x11));
    std::vector<std::uint8_t> bytes{9};
    std::uint64_t size = 77;
    bool missing = true;
    int error = 0;
    EXPECT_FALSE(ops.read(folder, 100, bytes, size, missing, error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(bytes.empty());
    error = 0;
    EXPECT_FALSE(ops.read(at("none"), 100, bytes, size, missing, error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_TRUE(missing);
    EXPECT_TRUE(ops.read(at("eight"), 7, bytes, size, missing, error));
    EXPECT_EQ(size, 8u);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(ops.read(at("eight"), 8, bytes, size, missing, error));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(8, 0x11));

    const std::uint8_t one = 1;
    error = 0;
    EXPECT_FALSE(ops.write(at("none/file"), &one, 1, error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_TRUE(ops.remove(at("none"), error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(ops.remove(folder, error));
    EXPECT_EQ(error, EISDIR);
    error = 0;
    EXPECT_FALSE(ops.link(at("eight"), at("sub/inside"), error));
    EXPECT_EQ(error, EEXIST);
    error = 0;
    EXPECT_FALSE(ops.link(at("none"), at("other"), error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_FALSE(ops.rename(at("none"), at("other"), error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_FALSE(ops.sync_folder(at("none"), error));
    EXPECT_EQ(error, ENOENT);
    error = 0;
    EXPECT_FALSE(ops.sync_folder(at("eight"), error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_TRUE(ops.sync_folder(folder, error));
}

// A folder given with its closing slash names the same files.
TEST_F(ProfileFiles, AFolderWithItsClosingSlashNamesTheSameFiles) {
    const LicenseRecord licence = licence_of(3);
    int error = 0;
    bool placed = false;
    ASSERT_TRUE(profile_save_file(profile_file_ops_posix(), dir_.path() + "/", "License2.dat", licence.data(),
                                  licence.size(), error, placed));
    EXPECT_TRUE(placed);
    EXPECT_TRUE(present(at("License2.dat")));
    EXPECT_FALSE(present(at("License2.dat.new")));
}

TEST_F(ProfileFiles, ACorruptFileIsNotRotatedOverAGoodBackup) {
    const LicenseRecord old_licence = licence_of(40), new_licence = licence_of(90);
    put_file(at("License1.dat"), file_bytes(1036, std::vector<std::uint8_t>(20, 1)));
    put_file(at("License1.dat.bak"), file_bytes(1036, std::vector<std::uint8_t>(old_licence.begin(), old_licence.end())));
    auto p = active_profiles(0, new_licence);
    // Dies right before the rename: the good backup must still be there.
    CutShort ops(2, true);
    EXPECT_FALSE(frontend_profiles_save_416420(*p, dir_.path(), ops));
    auto back = reloaded();
    EXPECT_EQ(back->licences[0], old_licence);
    EXPECT_EQ(back->invalid, 1u);

    ASSERT_TRUE(frontend_profiles_save_416420(*p, dir_.path()));
    EXPECT_EQ(reloaded()->licences[0], new_licence);
}

TEST_F(ProfileFiles, ReloadTakesTheActiveLicenceOnlyWhenItsSlotIsInUse) {
    auto p = active_profiles(1, licence_of(7));
    ASSERT_TRUE(frontend_profiles_save_416420(*p, dir_.path()));
    ASSERT_TRUE(frontend_profiles_save_common_4164d0(*p, dir_.path()));
    auto back = reloaded();
    EXPECT_EQ(back->active, p->active);
    EXPECT_EQ(frontend_profiles_next_key(*back), 1u);
    EXPECT_EQ(frontend_profiles_selected(*back), 1u);
    EXPECT_EQ(frontend_profiles_active(*back), 1u);
    EXPECT_EQ(back->queried, 1u);
    EXPECT_EQ(back->files, 2u);

    // The common block names slot 3, whose licence is not in use.
    velora::driving::Bytes::store32(p->common.data(), 3);
    ASSERT_TRUE(frontend_profiles_save_common_4164d0(*p, dir_.path()));
    auto other = reloaded();
    LicenseRecord fresh{};
    frontend_license_reset_4471a0(velora::driving::Bytes(fresh.data(), fresh.size()));
    EXPECT_EQ(other->active, fresh);
}

// A save file is its record's length as a word, then the record: the
// length must name both what follows and the record the caller reads.
TEST(ProfileFileParse, TheLengthWordNamesTheRestAndTheRecord) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t record;
        bool taken;
    };
    const Case cases[] = {
        {"a record of three", {3, 0, 0, 0, 0xA1, 0xB2, 0xC3}, 3, true},
        {"an empty record", {0, 0, 0, 0}, 0, true},
        {"three bytes, no length", {3, 0, 0}, 0, false},
        {"a length past the rest", {4, 0, 0, 0, 0xA1, 0xB2, 0xC3}, 4, false},
        {"a length short of the rest", {2, 0, 0, 0, 0xA1, 0xB2, 0xC3}, 2, false},
        {"another record's length", {3, 0, 0, 0, 0xA1, 0xB2, 0xC3}, 4, false},
        {"a length of 2^32 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 1}, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint8_t* payload = reinterpret_cast<const std::uint8_t*>(&c);
        EXPECT_EQ(frontend_profiles_parse_file(c.bytes.data(), c.bytes.size(), c.record, payload), c.taken);
        EXPECT_EQ(payload, c.taken ? c.bytes.data() + 4 : nullptr);
    }
    const std::uint8_t* payload = nullptr;
    EXPECT_FALSE(frontend_profiles_parse_file(nullptr, 8, 4, payload));
}

}  // namespace
