// The recorder of twin calls: what it keeps of a pair's call (the words, and
// the guest bytes changed since the module started, each run of them at
// its address), how many calls of a pair it keeps, and the file it keeps
// them in, which the differential targets read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lan_rig.h"
#include "support/twin_recorded.h"
#include "support/twin_recorder.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;
using velora::test_support::RecordedTwinCall;
using velora::test_support::TwinBytes;

// A folder of the case's own, and the recorder over it while the case runs.
class TwinRecording {
public:
    TwinRecording() {
        char pattern[] = "/tmp/vlr-twins-XXXXXX";
        folder_ = mkdtemp(pattern);
        velora::test_support::install_twin_recorder(folder_);
    }
    ~TwinRecording() {
        velora::test_support::uninstall_twin_recorder();
        std::filesystem::remove_all(folder_);
    }
    std::vector<RecordedTwinCall> kept(const std::string& family) const {
        std::vector<std::string> files;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder_) / family, error))
            files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        std::vector<RecordedTwinCall> out;
        for (const std::string& f : files) {
            const auto call = velora::test_support::read_recorded_twin(f);
            EXPECT_TRUE(call.has_value()) << f;
            if (call) out.push_back(*call);
        }
        return out;
    }
    std::size_t families() const {
        std::size_t n = 0;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(folder_, error)) n += e.is_directory() ? 1 : 0;
        return n;
    }

private:
    std::string folder_;
};

u32 recorder_invoke(u32 routine, std::vector<u32> args) {
    u32 out = 0;
    EXPECT_EQ(native_network_invoke(context(), routine, 0, args.data(), args.size(), out), 1u)
        << native_network_stats().last_fault;
    return out;
}

TEST(LanTwinRecorder, KeepsAPairsCallWithTheBytesChangedSinceTheModuleStarted) {
    TwinRecording recording;
    lan::State& s = started();
    // Two words the race rows read, changed after the start; the clock's
    // high bytes stay as they were.
    s.memory.put32(0x7DE418, 2);
    s.memory.put32(0x7F1938, 1000);
    // A call by address of no pair is not kept; the clock's read is.
    recorder_invoke(0x4591F0, {1});
    EXPECT_EQ(recorder_invoke(0x455D40, {}), 1000u);
    const std::vector<RecordedTwinCall> race = recording.kept("lan_race");
    ASSERT_EQ(race.size(), 1u);
    EXPECT_EQ(recording.families(), 1u);
    const RecordedTwinCall& call = race[0];
    EXPECT_EQ(call.routine, 0x455D40u);
    EXPECT_EQ(call.self, 0u);
    EXPECT_TRUE(call.args.empty());
    EXPECT_NE(call.where.find("LanTwinRecorder.KeepsAPairsCallWithTheBytesChangedSinceTheModuleStarted"),
              std::string::npos)
        << call.where;
    // Exactly the changed bytes, each run at its address: the count's low
    // byte, the clock's two low bytes.
    ASSERT_EQ(call.placed.size(), 2u);
    EXPECT_EQ(call.placed[0].at, 0x7DE418u);
    EXPECT_EQ(call.placed[0].bytes, (std::vector<std::uint8_t>{2}));
    EXPECT_EQ(call.placed[1].at, 0x7F1938u);
    EXPECT_EQ(call.placed[1].bytes, (std::vector<std::uint8_t>{0xE8, 0x03}));
}

TEST(LanTwinRecorder, KeepsThreeCallsAPairEachWithWordsOfItsOwn) {
    TwinRecording recording;
    started();
    // The clock's set: 5 twice, then three more words; only the first three
    // different calls are kept, each with the state it met.
    for (const u32 frame : {5u, 5u, 6u, 7u, 8u}) recorder_invoke(0x455D30, {frame});
    const std::vector<RecordedTwinCall> race = recording.kept("lan_race");
    ASSERT_EQ(race.size(), 3u);
    std::vector<u32> words;
    for (const RecordedTwinCall& c : race) {
        ASSERT_EQ(c.args.size(), 1u);
        words.push_back(c.args[0]);
    }
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, (std::vector<u32>{5, 6, 7}));
    // The call of 7 met the clock the call of 6 set (a run at the clock of
    // the one byte 6).
    for (const RecordedTwinCall& c : race) {
        if (c.args[0] != 7) continue;
        bool clock = false;
        for (const TwinBytes& b : c.placed)
            if (b.at == 0x7F1938) clock = b.bytes == std::vector<std::uint8_t>{6};
        EXPECT_TRUE(clock);
    }
}

// A pair called with the same words all along: its first call, and its
// hundredth and thousandth, each with the state it met.
TEST(LanTwinRecorder, KeepsAPairsHundredthAndThousandthCallWhateverItsWords) {
    TwinRecording recording;
    lan::State& s = started();
    for (u32 n = 1; n <= 1200; ++n) {
        s.memory.put32(0x7DE418, n);
        recorder_invoke(0x455D40, {});
    }
    const std::vector<RecordedTwinCall> race = recording.kept("lan_race");
    ASSERT_EQ(race.size(), 3u);
    std::vector<u32> counts;
    for (const RecordedTwinCall& c : race)
        for (const TwinBytes& b : c.placed)
            if (b.at == 0x7DE418) {
                u32 w = 0;
                for (std::size_t k = 0; k < b.bytes.size() && k < 4; ++k) w |= u32{b.bytes[k]} << (8 * k);
                counts.push_back(w);
            }
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<u32>{1, 100, 1000}));
}

// A word into a caller's stack frame names bytes that are the caller's
// alone: they are kept at the heap's last blocks, the word and the frame's
// words into the frame moved along; a word beside the frame is not.
TEST(LanTwinRecorder, KeepsTheFrameAWordPointsIntoAtTheHeapsEnd) {
    TwinRecording recording;
    lan::State& s = started();
    constexpr u32 kFrame = lan::kScratchBase + 0x300, kCopy = lan::kHeapBase + lan::kHeapSize - 0x4000;
    s.memory.put32(kFrame, 0xA1B2C3D4);
    s.memory.put32(kFrame + 8, kFrame + 4);      // a word of the frame into it
    s.memory.put32(kFrame + 12, 0x7DE418);       // and one beside it
    recorder_invoke(0x455D30, {kFrame});
    const std::vector<RecordedTwinCall> race = recording.kept("lan_race");
    ASSERT_EQ(race.size(), 1u);
    const RecordedTwinCall& call = race[0];
    ASSERT_EQ(call.args.size(), 1u);
    EXPECT_EQ(call.args[0], kCopy + 0x100);
    ASSERT_FALSE(call.placed.empty());
    const TwinBytes& frame = call.placed.back();
    EXPECT_EQ(frame.at, kCopy);
    ASSERT_GE(frame.bytes.size(), 0x110u);
    auto word = [&frame](std::size_t at) {
        u32 w = 0;
        for (int k = 0; k < 4; ++k) w |= u32{frame.bytes[at + static_cast<std::size_t>(k)]} << (8 * k);
        return w;
    };
    EXPECT_EQ(word(0x100), 0xA1B2C3D4u);
    EXPECT_EQ(word(0x108), kCopy + 0x104);
    EXPECT_EQ(word(0x10C), 0x7DE418u);
    // No other run of the stack's.
    for (const TwinBytes& b : call.placed)
        EXPECT_FALSE(b.at >= lan::kScratchBase && b.at < lan::kScratchTop) << std::hex << b.at;
}

TEST(LanTwinRecorder, AKeptCallReadsBackWholeAndNoPartOfOne) {
    RecordedTwinCall call;
    call.routine = 0x4F5F00;
    call.self = 0x830BEC;
    call.args = {1234, 0, 0x15B3};
    call.placed = {TwinBytes::raw(0x7DE418, {2, 0, 0, 0}), TwinBytes::raw(0xE000280, {0x41}),
                   TwinBytes::raw(0x7F1938, {})};
    call.where = "LanChild.RaceGuest, native rows";
    const std::vector<std::uint8_t> bytes = velora::test_support::recorded_twin_bytes(call);
    const auto back = velora::test_support::recorded_twin_from(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->routine, call.routine);
    EXPECT_EQ(back->self, call.self);
    EXPECT_EQ(back->args, call.args);
    ASSERT_EQ(back->placed.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back->placed[i].at, call.placed[i].at);
        EXPECT_EQ(back->placed[i].bytes, call.placed[i].bytes);
    }
    EXPECT_EQ(back->where, call.where);
    // Every cut short of the whole, a byte past it, another magic, and a
    // word count past the bound are no call.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(velora::test_support::recorded_twin_from({bytes.begin(), bytes.begin() + static_cast<long>(n)}))
            << n;
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(velora::test_support::recorded_twin_from(longer));
    std::vector<std::uint8_t> magic = bytes;
    magic[7] = '2';
    EXPECT_FALSE(velora::test_support::recorded_twin_from(magic));
    std::vector<std::uint8_t> words = bytes;
    words[16] = 17;  // the word count
    EXPECT_FALSE(velora::test_support::recorded_twin_from(words));
    // A run whose length passes the end of the address space.
    RecordedTwinCall wrap;
    wrap.placed = {TwinBytes::raw(0xFFFFFFFE, {1, 2, 3})};
    EXPECT_FALSE(velora::test_support::recorded_twin_from(velora::test_support::recorded_twin_bytes(wrap)));
}

}  // namespace
