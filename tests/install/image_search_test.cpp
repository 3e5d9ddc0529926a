// Searching an installation folder for the executable.
#include "install/exe_image.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

using namespace velora::platform;
using velora::test_support::pe_of_image;
using velora::test_support::synthetic_identity;
using velora::test_support::SyntheticImage;
using velora::test_support::TempFolder;
using velora::test_support::write_bytes;

// Fills temporary folders with synthetic executables, runs the folder search over them and checks
// the outcome, the chosen path, the error text and the image. A Fixture supplies one file that
// matches its identity and one that maps but differs inside a verified range, and search() gathers
// the outputs of one call into a Search. Each test builds its own folder, so the tests do not
// depend on their order. The last test turns to read_file, its size limit and what it does to the
// output buffer.
struct Search {
    bool found = false;
    // Starts at found, so a test that expects none, failed or packed_unprepared passes only if the
    // call really wrote the outcome.
    ExeSource source = ExeSource::found;
    std::string path, error;
    std::vector<std::uint8_t> image;
    std::uint64_t last_done = 0, last_total = 0;
};

Search search(const std::string& folder, const ExeIdentity& identity) {
    Search s;
    s.found = exe_image_find_source(
        folder, s.image, s.path, &s.source, &s.error,
        [&](std::uint64_t d, std::uint64_t t) {
            // Keeps only the latest progress pair, which is enough to tell whether the check ran
            // to its end.
            s.last_done = d;
            s.last_total = t;
        },
        identity);
    return s;
}

struct Fixture {
    SyntheticImage image;
    ExeIdentity identity;
    std::vector<std::uint8_t> good_pe, other_version_pe;
    Fixture() {
        image.put32(0x401000, 0x12345678);
        // The identity must be taken after the put32 above, because its digests are computed from
        // the bytes as they stand here.
        identity = synthetic_identity(image.bytes);
        good_pe = pe_of_image(image.bytes);
        SyntheticImage other = image;
        // The range starts at 0x596000 and is 2007296 (0x1EA100) bytes long, so it ends at
        // 0x780100 and 0x700000 falls within it.
        other.put32(0x700000, 0xDEADBEEF);  // inside the long verified range
        other_version_pe = pe_of_image(other.bytes);
    }
};

// It starts with MZ but is far too short to hold PE headers, so it never maps.
const std::vector<std::uint8_t> kInstaller = {'M', 'Z', 1, 2, 3};
const std::vector<std::uint8_t> kJunk(300, 0x42);

TEST(ImageFindSource, FindsTheSupportedPlainExecutable) {
    Fixture fx;
    TempFolder dir;
    // "Setup.exe" sorts before "VLRPCGTDW.EXE", so the search has to get past a candidate that
    // does not map.
    write_bytes(dir.file("Setup.exe"), kInstaller);
    write_bytes(dir.file("VLRPCGTDW.EXE"), fx.good_pe);
    const Search s = search(dir.path(), fx.identity);
    ASSERT_TRUE(s.found) << s.error;
    EXPECT_EQ(s.source, ExeSource::found);
    EXPECT_EQ(s.path, dir.path() + "/VLRPCGTDW.EXE");
    EXPECT_EQ(s.image, fx.image.bytes);
    // Done equals total, so progress reached the last range of the table. The total is the sum of
    // the range lengths, not the size of the image.
    EXPECT_EQ(s.last_done, 2026038u);
    EXPECT_EQ(s.last_total, 2026038u);
}

TEST(ImageFindSource, TakesTheFirstNameInByteOrder) {
    Fixture fx;
    TempFolder dir;
    // Written first although it sorts last, so creation order cannot produce the expected answer.
    // In bytes, 'B' is 0x42, 'a' is 0x61 and 'b' is 0x62. The mixed-case "a.ExE" also shows that
    // the extension matches in either case.
    write_bytes(dir.file("b.exe"), fx.good_pe);
    write_bytes(dir.file("a.ExE"), fx.good_pe);
    write_bytes(dir.file("B.exe"), fx.other_version_pe);  // upper case sorts first, and fails
    const Search s = search(dir.path(), fx.identity);
    ASSERT_TRUE(s.found) << s.error;
    EXPECT_EQ(s.path, dir.path() + "/a.ExE");
}

TEST(ImageFindSource, OutcomesWhenNothingVerifies) {
    Fixture fx;
    std::vector<std::uint8_t> packed_file(1000, 0x77);
    ExeIdentity knows_packed = fx.identity;
    // These 1000 equal bytes cannot map as a PE file, so only the digest tells the search that
    // this is the packed file.
    knows_packed.packed_sha256 = sha256(packed_file.data(), packed_file.size());
    // A packed file that maps as a plain executable (and fails the check).
    ExeIdentity packed_maps = fx.identity;
    packed_maps.packed_sha256 = sha256(fx.other_version_pe.data(), fx.other_version_pe.size());

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
        const ExeIdentity* identity;
        ExeSource source;
        std::string error;  // "{dir}" stands for the folder
    };
    const std::string differs =
        "VLRPCGTDW.EXE: VLRPCGTDW.EXE data at 00596000 (2007296 bytes) differs from the supported Steam build";
    // The table fixes which result wins. A file that does not map counts as a failure only under
    // the expected executable name, in either case: the same junk gives failed as "vlrpcgtdw.exe"
    // but none as "Launcher.exe". Among failures, and among packed files, the first in name order
    // is reported. A failure outranks a packed file even when the packed one sorts first, as
    // "VLRPCGTDW.EXE" does before "old.exe".
    const std::vector<Case> cases = {
        {"empty folder", {}, &fx.identity, ExeSource::none, "no VLRPCGTDW.EXE in {dir}"},
        {"only other files", {{"readme.txt", kJunk}, {"x.ex", kJunk}}, &fx.identity, ExeSource::none,
         "no VLRPCGTDW.EXE in {dir}"},
        {"installer and another version", {{"Setup.exe", kInstaller}, {"VLRPCGTDW.EXE", fx.other_version_pe}},
         &fx.identity, ExeSource::failed, differs},
        {"executable that does not map", {{"vlrpcgtdw.exe", kJunk}}, &fx.identity, ExeSource::failed,
         "vlrpcgtdw.exe: not the Steam version"},
        {"launcher that does not map adds nothing", {{"Launcher.exe", kJunk}}, &fx.identity, ExeSource::none,
         "no VLRPCGTDW.EXE in {dir}"},
        {"first failure is kept", {{"A.exe", fx.other_version_pe}, {"vlrpcgtdw.exe", kJunk}}, &fx.identity,
         ExeSource::failed,
         "A.exe: VLRPCGTDW.EXE data at 00596000 (2007296 bytes) differs from the supported Steam build"},
        {"the packed file alone", {{"VLRPCGTDW.EXE", packed_file}}, &knows_packed, ExeSource::packed_unprepared,
         "VLRPCGTDW.EXE is the compressed Steam file"},
        {"two packed files: the first is named", {{"A.exe", packed_file}, {"B.exe", packed_file}}, &knows_packed,
         ExeSource::packed_unprepared, "A.exe is the compressed Steam file"},
        {"a packed file that maps keeps no failure", {{"VLRPCGTDW.EXE", fx.other_version_pe}}, &packed_maps,
         ExeSource::packed_unprepared, "VLRPCGTDW.EXE is the compressed Steam file"},
        {"of two that map and fail, the first is kept", {{"A.exe", fx.other_version_pe}, {"B.exe", fx.other_version_pe}},
         &fx.identity, ExeSource::failed,
         "A.exe: VLRPCGTDW.EXE data at 00596000 (2007296 bytes) differs from the supported Steam build"},
        {"the packed file beside another version",
         {{"VLRPCGTDW.EXE", packed_file}, {"old.exe", fx.other_version_pe}}, &knows_packed, ExeSource::failed,
         "old.exe: VLRPCGTDW.EXE data at 00596000 (2007296 bytes) differs from the supported Steam build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        for (const auto& [name, bytes] : c.files) write_bytes(dir.file(name), bytes);
        const Search s = search(dir.path(), *c.identity);
        EXPECT_FALSE(s.found);
        EXPECT_EQ(s.source, c.source);
        std::string expected = c.error;
        // Each case gets a new folder, so the path can only be filled in here. The 5 is the length
        // of "{dir}".
        if (auto at = expected.find("{dir}"); at != std::string::npos) expected.replace(at, 5, dir.path());
        EXPECT_EQ(s.error, expected);
        // Some of these candidates did map before they failed the check, and their bytes must not
        // reach the caller.
        EXPECT_TRUE(s.image.empty());
    }
}

TEST(ImageFindSource, UnreadableCandidatesAndMissingFoldersAreSkipped) {
    Fixture fx;
    TempFolder dir;
    ASSERT_EQ(::mkdir(dir.file("Tools.exe").c_str(), 0755), 0);  // a folder with an executable's name
    const Search s = search(dir.path(), fx.identity);
    EXPECT_EQ(s.source, ExeSource::none);
    // A missing folder gives the same outcome and message as an empty one, not an error of its
    // own.
    const Search missing = search(dir.file("nowhere"), fx.identity);
    EXPECT_EQ(missing.source, ExeSource::none);
    EXPECT_EQ(missing.error, "no VLRPCGTDW.EXE in " + dir.file("nowhere"));
}

TEST(ImageReadFile, MessagesNameThePath) {
    TempFolder dir;
    std::vector<std::uint8_t> out{1};
    std::string error;
    EXPECT_FALSE(read_file(dir.file("absent"), out, &error));
    EXPECT_EQ(error, "cannot open " + dir.file("absent"));
    EXPECT_FALSE(read_file(dir.path(), out, &error));  // a folder opens but does not read
    // Both failed calls left the earlier content of the buffer in place.
    EXPECT_EQ(out, std::vector<std::uint8_t>{1});

    // Above 64 MiB: refused by size, without reading it.
    const std::string big = dir.file("big");
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Seeking to 64 MiB and writing one byte gives a length of 0x4000001, one byte above the
        // limit, without writing the bytes before it.
        ASSERT_EQ(fseeko(f, 0x4000000, SEEK_SET), 0);
        std::fputc(0, f);
        // The byte may sit in the stream's buffer until the file is closed, so closing has to come
        // before read_file looks at the size.
        std::fclose(f);
    }
    EXPECT_FALSE(read_file(big, out, &error));
    EXPECT_EQ(error, "unexpected size: " + big);

    write_bytes(dir.file("small"), {9, 8, 7});
    EXPECT_TRUE(read_file(dir.file("small"), out, &error));
    // A successful read replaces the old {1} and does not append to it.
    EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 8, 7}));
}

}  // namespace
