// rankings.dat: the round trip of the book, damaged files with and without a
// backup, and saves cut short after each file step.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_profiles.h"
#include "race/sp_rankings_service.h"
#include "race_end/race_records_book.h"
#include "race_end_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using Bytes8 = std::vector<std::uint8_t>;

// The byte at i is i * 7 + seed cut to eight bits, so seed 3 gives 3, 10, 17 and so on. Books made
// from two different seeds differ at every byte, and neighbouring bytes differ too, so a shifted
// or mixed book cannot pass for a whole one.
Bytes8 pattern(std::uint8_t seed) {
    Bytes8 book(kBookBytes);
    for (std::size_t i = 0; i < book.size(); ++i) book[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return book;
}

// The length word is a separate argument, not taken from the book, so that a test can build a file
// whose head disagrees with its body.
Bytes8 file_of(const Bytes8& book, std::uint32_t length_word) {
    Bytes8 bytes(4 + book.size());
    velora::driving::Bytes::store32(bytes.data(), length_word);
    std::copy(book.begin(), book.end(), bytes.begin() + 4);
    return bytes;
}

// An empty vector still creates the file, with zero length, which is a different case from having
// no file.
void write(const std::string& path, const Bytes8& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, so the result alone does not tell a
// missing file from an empty one.
Bytes8 read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes8(std::istreambuf_iterator<char>(in), {});
}

Bytes8 book_of(NativeRaceEnd& end) { return Bytes8(end.block_7d3a90.begin(), end.block_7d3a90.end()); }

using Rankings = RaceEndFixture;

// The save step inside a run: the map's book pointer, read access; the
// book goes to the file and nothing in the run's whole map changes.
std::uint32_t save_in_run(RaceEndFixture& f, ProfileFileOps* ops = nullptr) {
    // Stays 0 if the run never reaches the save, which the callers' check for 1 then shows.
    std::uint32_t eax = 0;
    EXPECT_TRUE(f.run([&](PcRaceContext& race) {
        const auto diff = velora::test_support::GuestDiff::writable(race.memory);
        eax = sp_rankings_save_4165f0(f.context, race.memory, ops);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }));
    return eax;
}

TEST_F(Rankings, SaveThenLoadGivesTheBookBackByteForByte) {
    const Bytes8 book = pattern(3);
    std::copy(book.begin(), book.end(), end().block_7d3a90.begin());
    EXPECT_EQ(save_in_run(*this), 1u);
    EXPECT_EQ(end().rankings_saves, 1u);
    const Bytes8 file = read(saves.file("rankings.dat"));
    // 4 bytes of length word and 11408 bytes of book.
    ASSERT_EQ(file.size(), 11412u);
    EXPECT_EQ(velora::driving::Bytes::load32(file.data()), 11408u);
    EXPECT_FALSE(std::filesystem::exists(saves.file("rankings.dat.new")));

    // A second context shares only the save folder with the first, so a matching book can only
    // have come through the file.
    auto fresh = std::make_unique<NativeRuntimeContext>();
    fresh->frontend.save_folder = saves.path();
    EXPECT_EQ(native_sp_rankings_service(*fresh, 0x4165C0), 1u);
    const Bytes8 loaded = book_of(native_race_end(*fresh));
    EXPECT_EQ(loaded, book);
    // The comparison above already covers these bytes; checking them singly names the offset when
    // one is lost, on both sides of offset 204 and at the book's end.
    for (std::size_t i : {200, 201, 202, 203, 11404, 11405, 11406, 11407}) EXPECT_EQ(loaded[i], book[i]) << i;
    // The tables follow the book only when asked.
    EXPECT_NE(native_race_end(*fresh).block_84df40[0], book[204]);
    // After this call the first byte of the tables equals book byte 204, here 204 * 7 + 3 = 1431,
    // which is 151 in eight bits.
    EXPECT_EQ(native_sp_rankings_service(*fresh, 0x4F3CC0), 1u);
    EXPECT_EQ(native_race_end(*fresh).block_84df40[0], book[204]);
    EXPECT_EQ(native_sp_rankings_service(*fresh, 0x4F3CC1), 0u);

    // A second save keeps the first file as the backup.
    end().block_7d3a90[0] ^= 0xFF;
    // With byte 0 flipped the two saves differ, so a backup equal to the first file cannot be a
    // copy of the second.
    save_in_run(*this);
    EXPECT_EQ(end().rankings_saves, 2u);
    EXPECT_EQ(read(saves.file("rankings.dat.bak")), file);
}

TEST_F(Rankings, NoSaveFolderWritesAndReadsNothing) {
    context.frontend.save_folder.clear();
    // The result is 1 even though no file is written; only the save counter tells the two outcomes
    // apart.
    EXPECT_EQ(save_in_run(*this), 1u);
    EXPECT_EQ(end().rankings_saves, 0u);
    const Bytes8 before = book_of(end());
    EXPECT_EQ(native_sp_rankings_service(context, 0x4165C0), 1u);
    EXPECT_EQ(book_of(end()), before);
    EXPECT_TRUE(std::filesystem::is_empty(saves.path()));
}

TEST_F(Rankings, DamagedFilesAreRefusedWholeAndTheBackupServes) {
    const Bytes8 good = pattern(1), backup = pattern(2);
    struct Case {
        const char* name;
        Bytes8 main;  // empty: no file
        // Decides whether the file is written at all: the "empty" and "missing" cases both have no
        // bytes in main and differ only here.
        bool has_main;
    };
    // The length word stays 11408 while the body loses or gains one byte, so here the file's size
    // is wrong and not its word; the first two cases below are the reverse.
    Bytes8 shorter = file_of(good, 11408);
    shorter.pop_back();
    Bytes8 longer = file_of(good, 11408);
    longer.push_back(0);
    const Case cases[] = {
        {"word 11407", file_of(good, 11407), true},
        {"word 11409", file_of(good, 11409), true},
        {"short", shorter, true},
        {"long", longer, true},
        {"empty", {}, true},
        {"length word only", Bytes8{0x90, 0x2C, 0, 0}, true},
        {"missing", {}, false},
    };
    for (bool with_backup : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (with_backup ? " with backup" : ""));
            // Files left by the previous case would otherwise serve this one; removing a path that
            // does not exist is no error.
            std::filesystem::remove(saves.file("rankings.dat"));
            std::filesystem::remove(saves.file("rankings.dat.bak"));
            if (c.has_main) write(saves.file("rankings.dat"), c.main);
            if (with_backup) write(saves.file("rankings.dat.bak"), file_of(backup, 11408));
            auto fresh = std::make_unique<NativeRuntimeContext>();
            fresh->frontend.save_folder = saves.path();
            // Taken before the load, since a refused file with no backup must leave the book
            // exactly as it was.
            const Bytes8 before = book_of(native_race_end(*fresh));
            testing::internal::CaptureStderr();
            EXPECT_EQ(native_sp_rankings_service(*fresh, 0x4165C0), 1u);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(book_of(native_race_end(*fresh)), with_backup ? backup : before);
            if (c.has_main) {
                EXPECT_EQ(read(saves.file("rankings.dat")), c.main);  // never rewritten by a load
            }
        }
    }
    // A whole file is taken over its backup.
    write(saves.file("rankings.dat"), file_of(good, 11408));
    // The backup from the loop's last pass, pattern 2, is still in the folder, so getting pattern
    // 1 shows which file is preferred.
    auto fresh = std::make_unique<NativeRuntimeContext>();
    fresh->frontend.save_folder = saves.path();
    native_sp_rankings_service(*fresh, 0x4165C0);
    EXPECT_EQ(book_of(native_race_end(*fresh)), good);
}

// The host's file operations, failing every step from the `kill`-th change
// on, as a save cut short by the end of the process.
class CutOps : public ProfileFileOps {
public:
    explicit CutOps(int kill) : kill_(kill) {}
    // Counts attempted changes, refused ones included; reads pass through uncounted and never fail
    // here.
    int steps = 0;
    bool read(const std::string& p, std::uint64_t l, std::vector<std::uint8_t>& b, std::uint64_t& s, bool& m,
              int& e) override {
        return real().read(p, l, b, s, m, e);
    }
    bool write(const std::string& p, const std::uint8_t* d, std::size_t n, int& e) override {
        // The step is tested first, so a refused operation never reaches the disk.
        return step(e) && real().write(p, d, n, e);
    }
    bool remove(const std::string& p, int& e) override { return step(e) && real().remove(p, e); }
    bool link(const std::string& f, const std::string& t, int& e) override { return step(e) && real().link(f, t, e); }
    bool rename(const std::string& f, const std::string& t, int& e) override {
        return step(e) && real().rename(f, t, e);
    }
    bool sync_folder(const std::string& f, int& e) override { return step(e) && real().sync_folder(f, e); }

private:
    static ProfileFileOps& real() { return profile_file_ops_posix(); }
    bool step(int& e) {
        // The old count is compared, then raised: with kill 2 the first two changes pass and the
        // third fails, leaving steps at 3. Every later change fails as well, so the save cannot
        // tidy up after the cut.
        if (steps++ >= kill_) {
            e = EIO;
            return false;
        }
        return true;
    }
    int kill_;
};

TEST_F(Rankings, ASaveCutAfterAnyStepLeavesTheOldOrTheNewBookWhole) {
    const Bytes8 old_book = pattern(5), new_book = pattern(6);
    int complete = 0;
    for (int kill = 0; kill < 16; ++kill) {
        SCOPED_TRACE(kill);
        for (const char* name : {"rankings.dat", "rankings.dat.bak", "rankings.dat.new"})
            std::filesystem::remove(saves.file(name));
        std::copy(old_book.begin(), old_book.end(), end().block_7d3a90.begin());
        // An uncut save first puts the old book in place as rankings.dat, the state that the cut
        // save then starts from.
        save_in_run(*this);
        std::copy(new_book.begin(), new_book.end(), end().block_7d3a90.begin());
        // Read after the first save, so the difference below counts the cut save alone.
        const std::uint32_t saves_before = end().rankings_saves;
        CutOps ops(kill);
        testing::internal::CaptureStderr();
        EXPECT_EQ(save_in_run(*this, &ops), 1u);
        testing::internal::GetCapturedStderr();
        auto fresh = std::make_unique<NativeRuntimeContext>();
        fresh->frontend.save_folder = saves.path();
        native_sp_rankings_service(*fresh, 0x4165C0);
        const Bytes8 loaded = book_of(native_race_end(*fresh));
        const bool is_new = loaded == new_book;
        // The two patterns differ at every byte, so a book mixed from both matches neither and
        // fails.
        EXPECT_TRUE(is_new || loaded == old_book);
        // Counted exactly when the new file took the old one's place.
        EXPECT_EQ(end().rankings_saves - saves_before,
                  static_cast<std::uint32_t>(read(saves.file("rankings.dat")) == file_of(new_book, 11408)));
        // A refused change would have brought steps to at least kill + 1.
        if (ops.steps <= kill) ++complete;  // nothing was cut: the save ran whole
        if (ops.steps <= kill) { EXPECT_TRUE(is_new); }
    }
    // Guards the loop's bound: if a save took more than 15 changes, no pass would run whole and
    // the later cuts would go untested.
    EXPECT_GT(complete, 0);
}

}  // namespace
