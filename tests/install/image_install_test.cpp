// Installing the image, reading it by guest address, and the copy and
// binding registries.
#include "install/exe_image.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace velora::platform;
using velora::test_support::ImageStateScope;
using velora::test_support::install_default_synthetic_image;
using velora::test_support::install_synthetic_image;
using velora::test_support::support_registration_probe;
using velora::test_support::synthetic_identity;
using velora::test_support::SyntheticImage;

// Turns the outcome of a read into text, so that one EXPECT_EQ checks both that it threw and what
// it said. An exception of another type passes through and fails the test.
std::string thrown_by(std::uint32_t address, std::uint32_t length) {
    try {
        exe_image_bytes(address, length);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(ImageBytes, WithoutAnImageThrowsNotLoaded) {
    ImageStateScope scope;
    exe_image_testing::reset();
    EXPECT_FALSE(exe_image_loaded());
    EXPECT_EQ(thrown_by(0x400000, 4), "VLRPCGTDW.EXE image not loaded");
}

TEST(ImageBytes, ReadsUpToTheLastByteAndRefusesOnePast) {
    ImageStateScope scope;
    SyntheticImage image;
    image.put32(0x98FFFC, 0xA1B2C3D4);
    image.put32(0x400000, 0x00905A4D);
    // The identity is computed from these same bytes, so the altered words still pass the check at
    // installation.
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes)));

    EXPECT_EQ(exe_image_u32(0x98FFFC), 0xA1B2C3D4u);
    EXPECT_EQ(exe_image_u32(0x400000), 0x00905A4Du);
    // Words are little-endian: 0xA1B2C3D4 is stored as D4 C3 B2 A1, so the last byte of the image
    // is A1.
    EXPECT_EQ(exe_image_bytes(0x98FFFF, 1)[0], 0xA1);
    // An empty range at the very end is allowed and gives the one-past-the-end pointer, 0x590000
    // bytes after the start.
    EXPECT_EQ(exe_image_bytes(0x990000, 0), exe_image_bytes(0x400000, 0) + 0x590000);

    // 0x98FFFD + 4 is 0x990001, one byte beyond the end.
    EXPECT_EQ(thrown_by(0x98FFFD, 4), "PC range 0098FFFD+4 is outside VLRPCGTDW.EXE");
    EXPECT_EQ(thrown_by(0x3FFFFF, 1), "PC range 003FFFFF+1 is outside VLRPCGTDW.EXE");
    EXPECT_EQ(thrown_by(0x990000, 1), "PC range 00990000+1 is outside VLRPCGTDW.EXE");
    // In 32 bits this sum wraps to 0x3FFFFF, which would look like an end inside the limit. The
    // range check must not be fooled by that.
    EXPECT_EQ(thrown_by(0x400000, 0xFFFFFFFF), "PC range 00400000+FFFFFFFF is outside VLRPCGTDW.EXE");
    EXPECT_THROW(exe_image_u32(0x98FFFD), std::runtime_error);
}

TEST(ImageInstall, RefusesAWrongSizeAndASecondImage) {
    ImageStateScope scope;
    // One byte short of the 0x590000 an image must have.
    EXPECT_THROW(exe_image_install(std::vector<std::uint8_t>(0x58FFFF)), std::invalid_argument);
    EXPECT_FALSE(exe_image_loaded());
    ASSERT_TRUE(install_default_synthetic_image());
    // These bytes have the right size, so the refusal is due to the image already in place, which
    // stays installed.
    EXPECT_THROW(exe_image_install(SyntheticImage().bytes), std::logic_error);
    EXPECT_TRUE(exe_image_loaded());
}

// Registrations for the order test; file-static like every real one.
std::uint32_t g_early_copy = 0;
// Global because the bindings are captureless functions and have no other place to leave their
// results.
std::vector<std::string> g_events;
// Records the copied value as it stood when the binding ran: 77 if the copy came first, 0 if it
// did not.
void early_bind() { g_events.push_back("bind sees copy " + std::to_string(g_early_copy)); }

TEST(ImageRegistry, CopiesRunBeforeBindingsAndEachRunsExactlyOnce) {
    ImageStateScope scope;
    g_events.clear();
    g_early_copy = 0;
    ExeCopy early_copy(&g_early_copy, 0x500000, 4);
    ExeBind early(early_bind);
    ExeBind second([] { g_events.push_back("second bind"); });
    EXPECT_TRUE(g_events.empty());  // nothing runs before there is an image
    EXPECT_EQ(g_early_copy, 0u);

    SyntheticImage image;
    image.put32(0x500000, 77);
    image.put32(0x480000, 99);
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes)));
    EXPECT_EQ(g_early_copy, 77u);
    // Comparing the whole list checks the order of the bindings, which is that of registration,
    // and that neither ran twice.
    EXPECT_EQ(g_events, (std::vector<std::string>{"bind sees copy 77", "second bind"}));

    // Registered after installation: runs at once, and only then.
    std::uint32_t late_copy = 0;
    // Declared after its target, so it is destroyed first and the registration never points at a
    // dead variable.
    ExeCopy late(&late_copy, 0x480000, 4);
    EXPECT_EQ(late_copy, 99u);
    ExeBind late_bind([] { g_events.push_back("late bind"); });
    // The two earlier entries appear once still: a late registration does not run the others
    // again.
    EXPECT_EQ(g_events, (std::vector<std::string>{"bind sees copy 77", "second bind", "late bind"}));
}

TEST(ImageRegistry, RegistrationsOfAnotherLibraryRunAtInstallation) {
    ImageStateScope scope;
    const auto& probe = support_registration_probe();
    // Other tests in this process may have installed images already, so the count is compared with
    // its value now, not with zero.
    const int runs_before = probe.bind_runs;
    SyntheticImage image;
    image.put32(velora::test_support::kProbeCopyAddress, 0x5EED1234);
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes)));
    EXPECT_EQ(probe.bind_runs, runs_before + 1);
    EXPECT_EQ(probe.copied, 0x5EED1234u);
    // The value the binding saw while it ran, which shows that the copy was made before it in
    // another library too.
    EXPECT_EQ(probe.copied_seen_by_bind, 0x5EED1234u);
}

TEST(ImageRegistry, ABindingThatThrowsLeavesNoImageAndALaterInstallRunsAllAgain) {
    ImageStateScope scope;
    // Static so that the captureless lambdas can reach them. They are set again below because
    // statics keep their values when the test is repeated in one process.
    static int good_runs = 0;
    static bool refuse = true;
    good_runs = 0;
    refuse = true;
    ExeBind good([] { ++good_runs; });
    ExeBind picky([] {
        if (refuse) throw std::runtime_error("table missing");
    });
    const SyntheticImage image;
    EXPECT_THROW(exe_image_install(image.bytes), std::runtime_error);
    EXPECT_FALSE(exe_image_loaded());
    // The first binding had already run when the second one threw. Its effects are not undone;
    // only the image is dropped.
    EXPECT_EQ(good_runs, 1);

    refuse = false;
    exe_image_install(image.bytes);
    EXPECT_TRUE(exe_image_loaded());
    // The second installation starts from the first binding again instead of resuming at the one
    // that failed.
    EXPECT_EQ(good_runs, 2);
}

TEST(ImageStateScope, DropsTheImageAndTheScopesRegistrations) {
    // The registries already hold file-static entries from elsewhere in the program, so sizes are
    // compared with this baseline.
    const auto before = exe_image_testing::registry_sizes();
    static int runs = 0;
    runs = 0;
    {
        ImageStateScope scope;
        ExeBind counted([] { ++runs; });
        ASSERT_TRUE(install_default_synthetic_image());
        EXPECT_EQ(runs, 1);
    }
    EXPECT_FALSE(exe_image_loaded());
    const auto after = exe_image_testing::registry_sizes();
    EXPECT_EQ(after.copies, before.copies);
    EXPECT_EQ(after.binds, before.binds);
    ImageStateScope scope;
    ASSERT_TRUE(install_default_synthetic_image());
    // Had the first scope's binding stayed registered, this installation would have raised the
    // count to 2.
    EXPECT_EQ(runs, 1);
}

// A registration lives as long as its object: a scoped one goes with its
// scope, a function's static made on first use outlives every reset and
// runs at each later installation, and one whose constructor throws is
// never kept (no later installation writes through it).
std::uint32_t g_first_use_copy = 0;
// The static is constructed on the first call only; further calls do nothing. It is destroyed at
// program exit, so its registration stays for all later tests.
void register_on_first_use() { static const ExeCopy copy(&g_first_use_copy, 0x500010, 4); }

TEST(ImageRegistry, ARegistrationLastsAsLongAsItsObject) {
    const auto before = exe_image_testing::registry_sizes();
    {
        std::uint32_t scoped = 0;
        ExeCopy copy(&scoped, 0x500000, 4);
        ExeBind bind([] {});
        EXPECT_EQ(exe_image_testing::registry_sizes().copies, before.copies + 1);
        EXPECT_EQ(exe_image_testing::registry_sizes().binds, before.binds + 1);
    }
    EXPECT_EQ(exe_image_testing::registry_sizes().copies, before.copies);
    EXPECT_EQ(exe_image_testing::registry_sizes().binds, before.binds);

    // Made once in a process: the copy follows each image installed after.
    register_on_first_use();
    // Each pass needs its own scope, because a second image is refused while one is installed. The
    // value 0x22 in the second pass shows that the one registration was run again.
    for (const std::uint32_t word : {0x11u, 0x22u}) {
        ImageStateScope scope;
        SyntheticImage image;
        image.put32(0x500010, word);
        ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes)));
        EXPECT_EQ(g_first_use_copy, word);
        register_on_first_use();
    }

    ImageStateScope scope;
    ASSERT_TRUE(install_default_synthetic_image());
    const auto loaded = exe_image_testing::registry_sizes();
    std::uint32_t past_the_end = 0;
    // The range starts two bytes before the end and is four long, so it runs two bytes over. With
    // an image loaded the copy is tried at once, and the constructor throws.
    EXPECT_THROW(ExeCopy(&past_the_end, kExeImageEnd - 2, 4), std::runtime_error);
    EXPECT_THROW(ExeBind([] { throw std::runtime_error("table missing"); }), std::runtime_error);
    // No destructor runs for an object whose constructor threw, so the constructor itself must
    // leave no entry behind. One left here would point at a local variable that is gone once the
    // test returns.
    EXPECT_EQ(exe_image_testing::registry_sizes().copies, loaded.copies);
    EXPECT_EQ(exe_image_testing::registry_sizes().binds, loaded.binds);
}

// A placer of this file, as a file that registers a binding would add one.
const velora::test_support::SyntheticImagePlacer place_marker(
    [](SyntheticImage& image) { image.put32(0x4F0000, 0x0BADCAFE); });

TEST(SyntheticImage, DefaultImagesCarryEveryPlacersTables) {
    SyntheticImage image;
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(image.at(0x4F0000, 4)), 0x0BADCAFEu);
    // A blank image skips the placers, so the marker's place still reads 0.
    SyntheticImage blank = SyntheticImage::blank();
    EXPECT_EQ(*reinterpret_cast<const std::uint32_t*>(blank.at(0x4F0000, 4)), 0u);
    EXPECT_THROW(image.at(0x98FFFD, 4), std::out_of_range);
    EXPECT_THROW(image.put8(0x3FFFFF, 1), std::out_of_range);
}

// Every later test relies on this: the default image satisfies every
// binding registered anywhere in the program.
TEST(SyntheticImage, DefaultImageInstallsThroughTheCacheWithEveryBinding) {
    ImageStateScope scope;
    std::string error;
    bool installed = false;
    // Keeps two failures apart: a binding that throws is caught by this ASSERT, a refused image by
    // the next one, which prints the error text.
    ASSERT_NO_THROW(installed = install_default_synthetic_image(&error));
    ASSERT_TRUE(installed) << error;
    EXPECT_TRUE(exe_image_loaded());
    const ExeIdentity identity = synthetic_identity(SyntheticImage().bytes);
    // An ASSERT because the checks below index up to entry 27.
    ASSERT_EQ(identity.ranges.size(), 38u);
    std::uint64_t total = 0;
    for (const auto& r : identity.ranges) total += r.length;
    EXPECT_EQ(total, 2026038u);
    // The real table's shape: ascending, 27 short ranges in the code area
    // below the import area, then the long one from 0x596000.
    for (std::size_t i = 1; i < identity.ranges.size(); ++i) {
        EXPECT_LT(identity.ranges[i - 1].address, identity.ranges[i].address) << i;
    }
    for (std::size_t i = 0; i < 27; ++i) {
        // Added in 64 bits, so that a large address and length cannot wrap and seem to end below
        // the limit.
        EXPECT_LE(std::uint64_t{identity.ranges[i].address} + identity.ranges[i].length, 0x596000u) << i;
    }
    EXPECT_EQ(identity.ranges[27].address, 0x596000u);
    // The bytes come from a newly built default image, so this also requires that building it
    // twice gives the same contents in the checked ranges.
    EXPECT_TRUE(exe_image_verify(SyntheticImage().bytes, &error, {}, nullptr, identity)) << error;
}

}  // namespace
