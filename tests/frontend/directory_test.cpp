// The directory operations, on real folders below a fresh temporary one.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "install/directories.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
namespace fs = std::filesystem;

// Each test runs on its own fixture object, so it starts with a fresh folder holding just
// file.txt, and nothing one test creates there is seen by another.
class Directories : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(base_ / "file.txt") << "x"; }
    std::string at(const std::string& name) const { return (base_ / name).string(); }

    // Must stay declared before base_: members are initialised in declaration order, and base_ is
    // built from dir_.path().
    velora::test_support::TempDir dir_{"vlr-dir-"};
    fs::path base_ = dir_.path();
};

TEST_F(Directories, NamesIncludeTheDotEntries) {
    fs::create_directories(base_ / "Sub");
    bool opened = false;
    std::vector<std::string> names = directory_names(base_.string(), &opened);
    EXPECT_TRUE(opened);
    // The listing order is not part of the expectation. Sorting compares bytes, so "Sub" comes
    // before "file.txt".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "Sub", "file.txt"}));
    // The flag is optional. The four names are the two dot entries, Sub and file.txt.
    EXPECT_EQ(directory_names(base_.string(), nullptr).size(), 4u);
}

TEST_F(Directories, NamesOfWhatIsNoDirectory) {
    for (const std::string& path : {at("missing"), at("file.txt"), at("file.txt/below")}) {
        // Starts as true so that the check below passes only if the call itself writes false.
        bool opened = true;
        EXPECT_TRUE(directory_names(path, &opened).empty()) << path;
        EXPECT_FALSE(opened) << path;
    }
}

TEST_F(Directories, IsDirectory) {
    fs::create_directories(base_ / "Sub");
    fs::create_directory_symlink(base_ / "Sub", base_ / "link");
    EXPECT_TRUE(is_directory(at("Sub")));
    // A link to a folder counts as a folder here, unlike in remove_directory, which refuses one.
    EXPECT_TRUE(is_directory(at("link")));
    EXPECT_FALSE(is_directory(at("file.txt")));
    EXPECT_FALSE(is_directory(at("missing")));
    EXPECT_FALSE(is_directory(""));
}

TEST_F(Directories, MakeDirectory) {
    EXPECT_TRUE(make_directory(at("New")));
    EXPECT_TRUE(fs::is_directory(base_ / "New"));
    EXPECT_TRUE(make_directory(at("New")));  // already there
    // Refused: a missing parent, a path below a regular file (which blocks
    // even a privileged process), and a regular file of that name, which is
    // no folder to write into.
    EXPECT_FALSE(make_directory(at("missing/New")));
    EXPECT_FALSE(make_directory(at("file.txt/New")));
    EXPECT_FALSE(make_directory(at("file.txt")));
    EXPECT_TRUE(fs::is_regular_file(base_ / "file.txt"));
}

TEST_F(Directories, MakeDirectoryHonoursTheCreationMask) {
    const mode_t previous = ::umask(027);
    // The mask belongs to the whole process, so it is put back before any ASSERT can leave the
    // test early.
    const bool made = make_directory(at("Masked"));
    ::umask(previous);
    ASSERT_TRUE(made);
    struct stat info;
    ASSERT_EQ(::stat(at("Masked").c_str(), &info), 0);
    // 0777 drops the file type bits from st_mode. A folder requested with 0777 under mask 027 ends
    // up as 0777 & ~027 = 0750.
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

TEST_F(Directories, RemoveDirectory) {
    fs::create_directories(base_ / "Empty");
    fs::create_directories(base_ / "Full/inner");
    fs::create_directories(base_ / "Target");
    fs::create_directory_symlink(base_ / "Target", base_ / "link");
    EXPECT_TRUE(remove_directory(at("Empty")));
    EXPECT_FALSE(fs::exists(base_ / "Empty"));
    EXPECT_FALSE(remove_directory(at("Empty")));  // now missing
    EXPECT_FALSE(remove_directory(at("Full")));
    EXPECT_TRUE(fs::exists(base_ / "Full/inner"));
    EXPECT_FALSE(remove_directory(at("file.txt")));
    EXPECT_TRUE(fs::exists(base_ / "file.txt"));
    // Target is empty, so the refusal comes from the link itself and not from any contents.
    EXPECT_FALSE(remove_directory(at("link")));
    EXPECT_TRUE(fs::is_symlink(base_ / "link"));
    EXPECT_TRUE(fs::is_directory(base_ / "Target"));
}

}  // namespace
