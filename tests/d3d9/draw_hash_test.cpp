// The running hash of the device state at each draw, and its dump line.
#include "d3d9/pc_soft_device.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>

namespace {

using velora::platform::PcSoftD3D9Device;

// The same draws on a device: states set between hashed draws.
std::vector<std::uint64_t> run(PcSoftD3D9Device& d, std::uint32_t changed_cull) {
    // Holds the running hash as it stands after each of the four draws, so that two runs can be
    // compared draw by draw.
    std::vector<std::uint64_t> chain;
    const std::uint32_t indexed[6] = {4, 0, 0, 3, 0, 1};
    const std::uint32_t user[3] = {5, 2, 28};
    const float constant[4] = {1, 2, 3, 4};
    // This draw comes before changed_cull is set, so the first hash is the same for any value of
    // it.
    d.hash_draw(1, indexed, 6);
    chain.push_back(d.draw_hash());
    // Render state 22 is the cull mode.
    d.set_render_state(22, changed_cull);
    d.hash_draw(2, user, 3);
    chain.push_back(d.draw_hash());
    d.set_render_state(22, 3);  // the same state again on both devices
    d.set_vertex_shader_constant_f(3, constant, 1);
    // Both devices hold equal state from here on. Their hashes can differ only because the running
    // value still carries the draw made while the cull mode differed.
    d.hash_draw(1, indexed, 6);
    chain.push_back(d.draw_hash());
    d.hash_draw(2, user, 3);
    chain.push_back(d.draw_hash());
    return chain;
}

TEST(DrawHash, SameCallsGiveOneChainAndAChangeShowsInEveryLaterHash) {
    PcSoftD3D9Device a(8, 8), b(8, 8), c(16, 4);
    // The chain starts at the 64-bit FNV offset basis before anything is drawn.
    EXPECT_EQ(a.draw_hash(), 0xCBF29CE484222325ull);
    const auto first = run(a, 1);
    const auto same = run(c, 1);  // the target size is not part of the state
    EXPECT_EQ(first, same);
    EXPECT_EQ(a.draw_hash_count(), 4u);
    const auto changed = run(b, 2);
    EXPECT_EQ(changed[0], first[0]);
    // Starts at 1, because the first draw was hashed before the states parted.
    for (std::size_t i = 1; i < first.size(); ++i) EXPECT_NE(changed[i], first[i]) << i;
    // Every part of a draw counts: its kind and its words.
    PcSoftD3D9Device k1(8, 8), k2(8, 8), w(8, 8);
    // Only the last word differs, so a hash that stopped a word early would give the same value
    // for both.
    const std::uint32_t words[3] = {5, 2, 28}, other[3] = {5, 2, 32};
    k1.hash_draw(1, words, 3);
    k2.hash_draw(2, words, 3);
    w.hash_draw(1, other, 3);
    EXPECT_NE(k1.draw_hash(), k2.draw_hash());
    EXPECT_NE(k1.draw_hash(), w.draw_hash());
}

// Every hashed group counts, up to its last word: one change in each, made
// to a device that then draws as an untouched one does, changes the hash.
TEST(DrawHash, EveryGroupCountsToItsLastWord) {
    struct Case {
        const char* group;
        std::function<void(PcSoftD3D9Device&)> change;
    };
    const float one[4] = {0, 0, 0, 1};
    // Rows that name an entry take the first or last one hashed in a group, so a loop that starts
    // late or ends early is caught. Each value must differ from what a new device holds, or the
    // hash would rightly stay the same.
    const Case cases[] = {
        {"render state 255", [](PcSoftD3D9Device& d) { d.set_render_state(255, 7); }},
        {"sampler 0", [](PcSoftD3D9Device& d) { d.set_sampler_state(0, 1, 3); }},
        {"sampler 15, state 13", [](PcSoftD3D9Device& d) { d.set_sampler_state(15, 13, 3); }},
        {"stage 0", [](PcSoftD3D9Device& d) { d.set_texture_stage_state(0, 1, 5); }},
        {"stage 7, state 32", [](PcSoftD3D9Device& d) { d.set_texture_stage_state(7, 32, 5); }},
        {"texture 0", [](PcSoftD3D9Device& d) { d.set_texture(0, 0x40); }},
        {"texture 15", [](PcSoftD3D9Device& d) { d.set_texture(15, 0x40); }},
        {"stream 3 stride", [](PcSoftD3D9Device& d) { d.set_stream_source(3, 0, 0, 24); }},
        {"index buffer", [](PcSoftD3D9Device& d) { d.set_indices(0x41); }},
        {"declaration", [](PcSoftD3D9Device& d) { d.set_vertex_declaration(0x42); }},
        {"vertex shader", [](PcSoftD3D9Device& d) { d.set_vertex_shader(0x43); }},
        {"pixel shader", [](PcSoftD3D9Device& d) { d.set_pixel_shader(0x44); }},
        {"FVF", [](PcSoftD3D9Device& d) { d.set_fvf(0x142); }},
        {"vertex constant 0", [one](PcSoftD3D9Device& d) { d.set_vertex_shader_constant_f(0, one, 1); }},
        {"vertex constant 255", [one](PcSoftD3D9Device& d) { d.set_vertex_shader_constant_f(255, one, 1); }},
        {"pixel constant 0", [one](PcSoftD3D9Device& d) { d.set_pixel_shader_constant_f(0, one, 1); }},
        {"pixel constant 7", [one](PcSoftD3D9Device& d) { d.set_pixel_shader_constant_f(7, one, 1); }},
    };
    const std::uint32_t words[3] = {5, 2, 28};
    PcSoftD3D9Device plain(8, 8);
    plain.hash_draw(2, words, 3);
    for (const Case& c : cases) {
        // A new device for each row keeps the changes from piling up, so a difference belongs to
        // that row's group alone.
        PcSoftD3D9Device d(8, 8);
        c.change(d);
        d.hash_draw(2, words, 3);
        EXPECT_NE(d.draw_hash(), plain.draw_hash()) << c.group;
    }
}

// The FNV-1a hash of a run of zero bytes, cut to the 24 bits that the dump line prints as six hex
// digits.
std::uint64_t bytes_hash(std::size_t zero_bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    // XOR with a zero byte changes nothing, which leaves only the multiplication by the FNV prime.
    for (std::size_t i = 0; i < zero_bytes; ++i) h *= 0x100000001B3ull;
    return h & 0xFFFFFF;
}

// Runs only in a child started with VLR_HOST_DRAWHASH_DUMP set.
TEST(DrawHashDumpChild, HashesOneDraw) {
    // The guard looks only at whether the variable exists. A child started with -1 therefore still
    // draws, and its silence comes from the device.
    if (std::getenv("VLR_HOST_DRAWHASH_DUMP") == nullptr) GTEST_SKIP() << "child of DrawHash.DumpLine";
    PcSoftD3D9Device d(8, 8);
    // The last word is above 9 so that the line shows whether words are printed in hex: 0x1F must
    // appear as 1f.
    const std::uint32_t words[6] = {4, 0, 0, 3, 0, 0x1F};
    d.set_texture(0, 0);
    d.hash_draw(1, words, 6);
    std::fflush(stderr);
}

TEST(DrawHash, DumpLine) {
    using velora::test_support::run_process;
    using velora::test_support::self_exe;
    // The child is this same program, and the filter limits it to the one drawing test, so it does
    // not start children of its own.
    const auto dumped = run_process({self_exe(), "--gtest_filter=DrawHashDumpChild.*"}, {"VLR_HOST_DRAWHASH_DUMP=0"});
    ASSERT_EQ(dumped.exit_code, 0) << dumped.output;
    char tex[16], str[16];
    // 64 zero bytes are sixteen empty 32-bit texture slots; the 48 below are four streams of three
    // words each.
    std::snprintf(tex, sizeof tex, "%06llx", static_cast<unsigned long long>(bytes_hash(64)));
    std::snprintf(str, sizeof str, "%06llx", static_cast<unsigned long long>(bytes_hash(48)));
    // Only the groups known to be all zero are matched exactly. The render, sampler, stage and
    // constant hashes depend on the device's defaults and are checked for their form alone.
    const std::regex line(std::string("dh 1 k1 rs=[0-9a-f]{6} samp=[0-9a-f]{6} tss=[0-9a-f]{6} tex=") + tex +
                          " str=" + str + " sh=0/0/0/0 vsc=[0-9a-f]{6} psc=[0-9a-f]{6} 4 0 0 3 0 1f\n");
    EXPECT_TRUE(std::regex_search(dumped.output, line)) << dumped.output;

    // Another frame number, or no switch at all: no line.
    for (const char* env : {"VLR_HOST_DRAWHASH_DUMP=1", "VLR_HOST_DRAWHASH_DUMP=-1"}) {
        const auto quiet = run_process({self_exe(), "--gtest_filter=DrawHashDumpChild.*"}, {env});
        // A child that failed to run would print no line either, so its exit code is checked
        // before its silence counts.
        ASSERT_EQ(quiet.exit_code, 0) << quiet.output;
        EXPECT_EQ(quiet.output.find("dh "), std::string::npos) << env;
    }
}

}  // namespace
