// The object database step over a synthetic installation, with the table
// fill replaced by a recorder.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/course_loading.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_db_step.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::OpenedInstall;
using Buffer = std::vector<std::uint8_t>;

// The lists the table fill was given, in order.
std::vector<Buffer> g_builds;
// While set, the recorder throws before it stores anything, so a refused list leaves g_builds as
// it was. SetUp clears it and the failure rows set it one by one.
bool g_throw = false;

// Stands in for the table fill through the module entry that SetUp swaps. It copies the bytes out,
// because a Bytes is only a pointer and a size and the test compares the list after the step has
// returned.
void record_build(NativeRuntimeContext&, velora::driving::Bytes list) {
    if (g_throw) throw std::out_of_range("object db: list offset past the end");
    g_builds.emplace_back(list.data, list.data + list.size);
}

// A file of `list` after a size word of `word`.
Buffer object_file(std::uint32_t word, const Buffer& list) {
    // The word is stored as given and is not taken from the list's size, so a test can make the
    // two disagree: object_file(3, {9, 9}) is six bytes long and claims a list of three.
    Buffer file(4 + list.size());
    velora::driving::Bytes::store32(file.data(), word);
    std::copy(list.begin(), list.end(), file.begin() + 4);
    return file;
}

class ObjectDbStep : public ::testing::Test {
protected:
    void SetUp() override {
        // The entry is shared by whatever runs in this process, so the real pointer is saved
        // before it is overwritten and TearDown puts it back for later tests.
        saved_ = native_module_entries().object_db_build_448b90;
        native_module_entries().object_db_build_448b90 = record_build;
        g_builds.clear();
        g_throw = false;
    }
    void TearDown() override { native_module_entries().object_db_build_448b90 = saved_; }

    NativeRuntimeContext& context() { return *context_; }
    std::uint32_t step_state() { return context_->frontend.welcome.object_db_state; }
    std::uint32_t first_word() { return context_->frontend.welcome.object_db_first; }
    // The context keeps a bare pointer to the store, so the install has to outlive each step call
    // made through that context.
    void attach(OpenedInstall& install) { context_->frontend.retail_store = &install.store; }

    std::unique_ptr<NativeRuntimeContext> context_ = std::make_unique<NativeRuntimeContext>();
    void (*saved_)(NativeRuntimeContext&, velora::driving::Bytes) = nullptr;
};

TEST_F(ObjectDbStep, StartsThenRebuildsOnEveryFurtherCall) {
    OpenedInstall install;
    const Buffer list = {1, 2, 3, 4, 5, 6};
    install.install.write_sz("Common/object_db_bin.sz", object_file(6, list));
    attach(install);

    EXPECT_EQ(native_object_db_step_448b90(context()), 1u);
    EXPECT_EQ(step_state(), 1u);
    EXPECT_EQ(first_word(), 1u);
    EXPECT_TRUE(g_builds.empty()) << "the first call only starts the step";

    // Running is not a one-time state: each further call reads the file and fills the table again,
    // so both the context's build count and the number of recorded lists equal the call number.
    for (std::uint32_t call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(native_object_db_step_448b90(context()), 0u);
        EXPECT_EQ(step_state(), 1u) << "the step stays running";
        EXPECT_EQ(first_word(), 1u);
        EXPECT_EQ(context().object_db.builds, call);
        ASSERT_EQ(g_builds.size(), call);
        EXPECT_EQ(g_builds.back(), list) << "the table is filled from the bytes after the size word";
    }
    EXPECT_TRUE(context().object_db_message.empty());
}

TEST_F(ObjectDbStep, FailuresAreKeptWithTheirText) {
    struct Row {
        const char* name;
        bool store;
        bool file;
        Buffer plain;
        bool throws;
        std::string message;
    };
    // The size word must equal the list's length exactly: 3 and 1 both fail for a list of two
    // bytes. The three-byte file cannot even hold the word and gets the same message.
    const Row rows[] = {
        {"no installation", false, false, {}, false, "\\Common\\object_db_bin.sz unreadable: no retail store"},
        {"no file", true, false, {}, false, "\\Common\\object_db_bin.sz unreadable: "},
        {"a size word one too large", true, true, object_file(3, {9, 9}), false, "object_db_bin.sz size word"},
        {"a size word one too small", true, true, object_file(1, {9, 9}), false, "object_db_bin.sz size word"},
        {"shorter than its size word", true, true, {2, 0, 0}, false, "object_db_bin.sz size word"},
        {"the fill refuses the list", true, true, object_file(2, {9, 9}), true,
         "object db: list offset past the end"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A failure stays in the context as state 2, so each row needs a new one; otherwise the
        // next row's first call would answer 0 and not 1.
        context_ = std::make_unique<NativeRuntimeContext>();
        g_builds.clear();
        g_throw = r.throws;
        OpenedInstall install;
        if (r.file) install.install.write_sz("Common/object_db_bin.sz", r.plain);
        if (r.store) attach(install);
        // The first call answers 1 even without a store or a file; the failure only shows on the
        // second.
        ASSERT_EQ(native_object_db_step_448b90(context()), 1u);
        EXPECT_EQ(native_object_db_step_448b90(context()), 0u);
        EXPECT_EQ(step_state(), 2u);
        EXPECT_EQ(first_word(), 0u);
        EXPECT_EQ(context().object_db.builds, 0u);
        // Only the start of the message is compared, since the row without a file ends in the
        // store's own text, which is not fixed here.
        EXPECT_EQ(context().object_db_message.substr(0, r.message.size()), r.message);
        if (!r.file && r.store) {
            EXPECT_GT(context().object_db_message.size(), r.message.size()) << "the store's own error follows";
        }

        // A failed step answers 0 and reads nothing more, even once the file
        // is good.
        g_throw = false;
        // Now the recorder accepts lists, the file is good and a store is attached, even for the
        // row that began with none. Only the kept state 2 can still explain the 0 and the empty
        // g_builds.
        install.install.write_sz("Common/object_db_bin.sz", object_file(2, {9, 9}));
        attach(install);
        EXPECT_EQ(native_object_db_step_448b90(context()), 0u);
        EXPECT_EQ(step_state(), 2u);
        EXPECT_EQ(g_builds.size(), 0u);
    }
}

TEST(ObjectDbList, SizeWordMustMatchTheFile) {
    struct Row {
        const char* name;
        Buffer file;
        bool ok;
        std::size_t list;
    };
    // In the last row 0xFFFFFFFF + 4 would wrap to 3 in 32 bits, which lies within the six-byte
    // file, so a wrapped bound would accept it. A word of 0 with nothing after it is a valid,
    // empty list.
    const Row rows[] = {
        {"empty", {}, false, 0},
        {"three bytes", {0, 0, 0}, false, 0},
        {"only a size word of 0", {0, 0, 0, 0}, true, 0},
        {"a size word of 2 and two bytes", object_file(2, {7, 8}), true, 2},
        {"a size word far beyond the file", object_file(0xFFFFFFFF, {7, 8}), false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The list starts out one byte long, so a size of 0 afterwards shows that the call reset
        // it, on failure as well.
        std::uint8_t stale[1] = {};
        velora::driving::Bytes list(stale, 1);
        EXPECT_EQ(object_db_list_448b90(r.file, list), r.ok);
        EXPECT_EQ(list.size, r.list);
        if (r.ok) {
            // The list points into the file's buffer and is no copy, so it is valid only while
            // that buffer lives.
            EXPECT_EQ(list.data, r.file.data() + 4);
        }
    }
}

}  // namespace
