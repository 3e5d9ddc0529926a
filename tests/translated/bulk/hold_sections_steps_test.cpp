// Hold sections (kind 22): the section set-up, the running step, the
// recorder and the table file; and the line follow's line file.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

constexpr std::uint32_t kSetUp = 0x508FA0, kRun = 0x509010, kRecorder = 0x509340, kTableWriter = 0x508B00,
                        kLineWriter = 0x50B780;
constexpr std::uint32_t kProgressQuery = 0x4A6CF0, kButtons = 0x4536C0, kPlacement = 0x505510, kOpenFile = 0x4239C0,
                        kCloseFile = 0x423BD0, kStreamWrite = 0x7E0200;
constexpr std::uint32_t kRecorded = 0x854D20, kLine = 0x856948;
constexpr std::uint32_t kSections = kList, kHandle = kBlocks + 0x5000, kStream = kBlocks + 0x5100,
                        kMethods = kBlocks + 0x5200;

class HoldSectionsStepTest : public EventKindTest {
protected:
    float at = 0;              // the car's course position
    std::uint32_t held = 0;    // the pad button
    std::uint32_t placed = 1;  // the placement test's answer
    std::uint32_t handle = kHandle;  // what the file open answers
    std::string file;          // the bytes written
    std::string path, mode;

    void SetUp() override {
        EventKindTest::SetUp();
        f.block(0x854000, 0x3000);
        // The file scheme's texts, short and telling.
        text(0x5E5908, "END\n");
        text(0x5E5914, ";\n");
        text(0x5E5920, "F%d\n");
        text(0x5E5934, "e%.2f\n");
        text(0x5E594C, "s%.2f\n");
        text(0x5E5964, "E%d\n");
        text(0x5E5978, "S%d\n");
        text(0x5E598C, "I%d\n");
        text(0x5E59A8, "N=%s\n");
        text(0x5E59C0, "T\n");
        text(0x5E59D4, "--\n");
        text(0x5E5A0C, "w");
        text(0x5E5A10, "rec/%s.txt");
        text(0x5E5A20, "SECTIONS");
        text(0x5E5B60, "t2\n");
        text(0x5E5B7C, "t1\n");
        text(0x5E5B90, "l%.1f\n");
        text(0x5E5BA8, "v%.1f\n");
        text(0x5E5BBC, "R\n");
        text(0x5E5BDC, "L\n");
        text(0x5E5BF0, "LINE");
        const std::uint64_t minus_one = std::bit_cast<std::uint64_t>(-1.0);
        image_words[0x628090] = static_cast<std::uint32_t>(minus_one);
        image_words[0x628094] = static_cast<std::uint32_t>(minus_one >> 32);
        place_image();
        scene(22, 22, 4);
        f.put32(kData + 0x7C, kSections);
        f.stand_in(kProgressQuery, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, at);
            return c.eax;
        });
        f.stand_in(kButtons, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return held ? c.args[0] : 0u; });
        // sprintf with the conversions the file formats take: %d, %s and
        // %.Nf of a double.
        f.stand_in(rm::kSprintf, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::string format = string_at(fx, c.args[1]);
            std::string out;
            std::uint32_t arg = 2;
            for (std::size_t i = 0; i < format.size(); ++i) {
                if (format[i] != '%') {
                    out.push_back(format[i]);
                    continue;
                }
                const std::size_t end = format.find_first_of("dsf", i);
                const std::string conversion = format.substr(i, end - i + 1);
                char text_out[64];
                if (format[end] == 'd') {
                    std::snprintf(text_out, sizeof text_out, conversion.c_str(), static_cast<std::int32_t>(c.args[arg++]));
                    out += text_out;
                } else if (format[end] == 's') {
                    out += string_at(fx, c.args[arg++]);
                } else {
                    const std::uint64_t bits = std::uint64_t{c.args[arg]} | (std::uint64_t{c.args[arg + 1]} << 32);
                    arg += 2;
                    std::snprintf(text_out, sizeof text_out, conversion.c_str(), std::bit_cast<double>(bits));
                    out += text_out;
                }
                i = end;
            }
            fx.write(c.args[0], std::vector<std::uint8_t>(out.begin(), out.end()));
            fx.put8(c.args[0] + static_cast<std::uint32_t>(out.size()), 0);
            return static_cast<std::uint32_t>(out.size());
        });
        f.stand_in(kPlacement, 8, [this](TranslatedFixture&, const PcRaceCall&) { return placed; });
        // The file layer: an open answering the handle, a stream whose write
        // method keeps the bytes, a close answering 7.
        f.stand_in(kOpenFile, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            path = string_at(fx, c.args[0]);
            mode = string_at(fx, c.args[1]);
            return handle;
        });
        f.put32(kHandle, kStream);
        f.put32(kStream + 0x2C, kMethods);
        f.put32(kMethods + 8, kStreamWrite);
        f.stand_in(kStreamWrite, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const auto bytes = fx.read(c.args[0], c.args[1]);
            file.append(bytes.begin(), bytes.end());
            return c.args[1];
        });
        f.stand_in(kCloseFile, 0, [](TranslatedFixture&, const PcRaceCall&) { return 7u; });
    }
    void text(std::uint32_t at_, const std::string& s) {
        for (std::uint32_t i = 0; i <= s.size(); i += 4) {
            std::uint32_t w = 0;
            for (std::uint32_t j = 0; j < 4 && i + j < s.size(); ++j)
                w |= std::uint32_t{static_cast<std::uint8_t>(s[i + j])} << (8 * j);
            image_words[at_ + i] = w;
        }
    }
    static std::string string_at(const TranslatedFixture& fx, std::uint32_t a) {
        std::string s;
        for (std::uint8_t b; (b = fx.u8(a)) != 0 && s.size() < 512; ++a) s.push_back(static_cast<char>(b));
        return s;
    }
    void section(std::uint32_t i, std::int32_t start, std::int32_t end, float start_fraction, float end_fraction,
                 std::uint32_t effect = 0) {
        const std::uint32_t s = kSections + 24 * i;
        f.put32(s, static_cast<std::uint32_t>(start));
        f.put32(s + 4, static_cast<std::uint32_t>(end));
        putf(s + 8, start_fraction);
        putf(s + 12, end_fraction);
        f.put32(s + 16, effect);
        f.put32(s + 20, 1);
    }
    void end_sections(std::uint32_t i) { f.put32(kSections + 24 * i, 0xFFFFFFFF); }
    // Each call's guest bytes from before it, for a row that states the
    // call's whole difference.
    std::optional<test_support::GuestDiff> last;
    std::uint32_t set_up() {
        last.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(kSetUp, kObject, {kSections});
        EXPECT_EQ(r.removed, 4u);
        return r.eax;
    }
    void run_at(float p, std::uint32_t button) {
        at = p;
        held = button;
        last.emplace(test_support::GuestDiff::writable(f.memory));
        EXPECT_EQ(f.run(kRun, kObject, {kEvent}).removed, 4u);
    }
    void record_at(float p, std::uint32_t button) {
        at = p;
        held = button;
        last.emplace(test_support::GuestDiff::writable(f.memory));
        EXPECT_EQ(f.run(kRecorder, kObject, {kEvent}).removed, 4u);
    }
    std::int32_t word(std::uint32_t o) const { return static_cast<std::int32_t>(f.u32(kObject + o)); }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(HoldSectionsStepTest, SetUpCountsClearsAndSumsTheSections) {
    // The count, the length and each passed mark hold a pattern, so each
    // store shows whole.
    const auto patterned = [&](std::uint32_t sections) {
        f.put32(kObject + 0x0C, 0xA5A5A5A5);
        f.put32(kObject + 0x14, 0xA5A5A5A5);
        for (std::uint32_t i = 0; i < sections; ++i) f.put32(kSections + 24 * i + 20, 0xA5A5A5A5);
    };
    const auto marks_cleared = [](test_support::GuestWrites& w, std::uint32_t sections) -> test_support::GuestWrites& {
        for (std::uint32_t i = 0; i < sections; ++i) w.u32(kSections + 24 * i + 20, 0);
        return w;
    };
    section(0, 0, 10, 0.5f, 0.25f);
    section(1, 20, 25, 0.0f, 0.75f);
    end_sections(2);
    patterned(2);
    EXPECT_EQ(set_up(), 2u);
    test_support::GuestWrites two;
    EXPECT_TRUE(last->wrote(marks_cleared(two, 2).u32(kObject + 0x0C, 2).f32(kObject + 0x14, 9.75f + 5.75f)));

    end_sections(0);
    patterned(0);
    EXPECT_EQ(set_up(), 0u);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kObject + 0x0C, 0).f32(kObject + 0x14, 0.0f)));

    // 300 sections, as many as a table file holds, and the end mark.
    for (std::uint32_t i = 0; i < 300; ++i) section(i, 2 * i, 2 * i + 1, 0.0f, 0.0f);
    end_sections(300);
    patterned(300);
    EXPECT_EQ(set_up(), 300u);
    test_support::GuestWrites all;
    EXPECT_TRUE(last->wrote(marks_cleared(all, 300).u32(kObject + 0x0C, 300).f32(kObject + 0x14, 300.0f)));
    // Without the end mark the walk stops there, refused, and writes
    // nothing: the object's count and length, the 300 sections' passed
    // marks and what follows them stay as they were. An end mark one
    // section past the room is not reached.
    for (std::uint32_t i = 0; i <= 300; ++i) section(i, 2 * i, 2 * i + 1, 0.0f, 0.0f);
    end_sections(301);
    f.put32(kObject + 0x0C, 7);
    putf(kObject + 0x14, 2.5f);
    const auto object = f.read(kObject, 0x30);
    const auto table = f.read(kSections, 24 * 304);
    EXPECT_NE(test_support::thrown<std::runtime_error>([&] { f.run(kSetUp, kObject, {kSections}); })
                  .find("a hold section table without its end mark within 300 sections"),
              std::string::npos);
    EXPECT_EQ(f.read(kObject, 0x30), object);
    EXPECT_EQ(f.read(kSections, 24 * 304), table);
}

// Sections at 110 to 115 and 120 to 130 of a request based at 100.
class HoldSectionsRunTest : public HoldSectionsStepTest {
protected:
    void SetUp() override {
        HoldSectionsStepTest::SetUp();
        section(0, 10, 15, 0.0f, 0.0f, 0xE0);
        section(1, 20, 30, 0.0f, 0.0f, 0xE1);
        end_sections(2);
        f.run(0x508AC0, kObject, {});  // the start values
        set_up();
        f.calls.clear();
    }
};

TEST_F(HoldSectionsRunTest, BoundsAreInclusiveAndPassedSectionsStayPassed) {
    for (const float p : {110.0f, 115.0f}) {
        run_at(p, 0);
        EXPECT_EQ(word(0x24), 0) << p;
        EXPECT_EQ(word(0x28), -1);
    }
    run_at(115.5f, 0);
    EXPECT_EQ(word(0x24), -1);
    EXPECT_EQ(word(0x28), 1);
    EXPECT_EQ(f.u32(kSections + 20), 1u) << "passed";
    run_at(112.0f, 0);
    EXPECT_EQ(word(0x24), -1) << "a passed section is never current again";
    EXPECT_EQ(word(0x28), 1);
    EXPECT_FLOAT_EQ(fl(kObject + 0x1C), 112.0f);
}

TEST_F(HoldSectionsRunTest, HeldThroughTwoSectionsCreditsTheFirstAndDebitsTheSecond) {
    f.put32(kCar + 0x1058, 0x99);
    run_at(105.0f, 1);  // a press before the first section targets it
    EXPECT_EQ(word(0x18), 1);
    EXPECT_EQ(word(0x2C), 0);
    EXPECT_FLOAT_EQ(fl(kObject + 0x20), 105.0f);
    EXPECT_EQ(f.u32(kCar + 0x1058), 0u) << "cleared while the button was up";
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{0x9BC}));
    EXPECT_FLOAT_EQ(fl(kEvent + 0x28), 0.0f) << "nothing counted on the press";

    run_at(112.0f, 1);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x28), 7.0f / 15.0f * 100.0f * 1.5f);
    EXPECT_EQ(f.u32(kCar + 0x1058), 0xE0u);
    placed = 0;
    run_at(113.0f, 1);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x28), 7.0f / 15.0f * 100.0f * 1.5f) << "off the placement: no credit";
    EXPECT_EQ(f.u32(kCar + 0x1058), 0xE0u) << "the effect still given";

    run_at(125.0f, 1);
    EXPECT_EQ(word(0x24), 1);
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 12.0f / 15.0f * 100.0f * 0.25f);
    run_at(131.0f, 0);
    EXPECT_EQ(word(0x18), 0);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{0x9BC, 0x81BC}));
    EXPECT_FLOAT_EQ(fl(kEvent + 0x2C), 12.0f / 15.0f * 100.0f * 0.25f) << "nothing counted on the release";
    EXPECT_FLOAT_EQ(fl(kObject + 0x1C), 131.0f);
}

TEST_F(HoldSectionsRunTest, APressInsideASectionTargetsItAndOneInNoneTargetsNothing) {
    run_at(122.0f, 1);
    EXPECT_EQ(word(0x28), -1);
    EXPECT_EQ(word(0x2C), 1);

    f.put32(kObject + 0x0C, 0);  // an empty table
    f.put32(kObject + 0x18, 0);
    run_at(122.0f, 1);
    EXPECT_EQ(word(0x24), -1);
    EXPECT_EQ(word(0x2C), -2);
}

TEST_F(HoldSectionsStepTest, RecorderStoresEachSectionInTwoHalves) {
    f.memory.put16(kEvent, 100);
    // The first two recorded sections hold a pattern, so each store shows
    // whole and one beside a field shows.
    for (std::uint32_t a = 0; a < 48; ++a) f.put8(kRecorded + a, 0xA5);
    record_at(112.75f, 0);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites())) << "no press: nothing stored";
    record_at(112.75f, 1);
    // The press: the start half and the effect word cleared; an open
    // section is not counted.
    EXPECT_TRUE(last->wrote(
        test_support::GuestWrites().u32(kObject + 0x18, 1).u32(kRecorded, 12).f32(kRecorded + 8, 0.75f).u32(kRecorded + 16, 0)));
    record_at(118.5f, 1);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites())) << "still held";
    record_at(118.5f, 0);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites()
                                .u32(kObject + 0x18, 0)
                                .u32(kRecorded + 4, 18)
                                .f32(kRecorded + 12, 0.5f)
                                .u32(kObject + 0x0C, 1)));

    // Outside the running state presses are ignored.
    phase(3);
    record_at(120.0f, 1);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites()));
    EXPECT_EQ(count(kOpenFile), 0u);
    // At state 6 the request is not over yet: a held section stays open
    // and nothing is written.
    f.put32(kObject + 0x18, 1);
    phase(6);
    record_at(121.0f, 0);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites()));
    EXPECT_EQ(count(kOpenFile), 0u);
}

TEST_F(HoldSectionsStepTest, RecorderStoresNothingPastTheTable) {
    f.put32(kObject + 0x0C, 300);
    // The words after the table hold a pattern, so a store there shows.
    for (std::uint32_t a = 0x856940; a < 0x856958; ++a) f.put8(a, 0xA5);
    const auto after = f.read(0x856940, 0x10);
    // A press and a release move the button word alone.
    record_at(105.0f, 1);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kObject + 0x18, 1)));
    record_at(106.0f, 0);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kObject + 0x18, 0)));
    // Nor when a held button is closed at the end.
    record_at(107.0f, 1);
    EXPECT_TRUE(last->wrote(test_support::GuestWrites().u32(kObject + 0x18, 1)));
    phase(7);
    record_at(108.0f, 1);
    EXPECT_EQ(word(0x0C), 300);
    EXPECT_EQ(f.read(0x856940, 0x10), after);
    EXPECT_EQ(word(0x10), 1);
}

TEST_F(HoldSectionsStepTest, TheEndClosesAHeldSectionAndWritesTheTableOnce) {
    f.memory.put16(kEvent, 100);
    record_at(105.25f, 1);
    phase(7);
    f.memory.put16(kCar + 0x64, 130);
    putf(kCar + 0x274, -0.5f);
    putf(kCar + 0x270, 1.5f);
    record_at(0.0f, 1);
    EXPECT_EQ(word(0x18), 0);
    EXPECT_EQ(word(0x0C), 1);
    EXPECT_EQ(f.u32(kRecorded + 4), 30u);
    EXPECT_FLOAT_EQ(f.memory.f32(kRecorded + 12), 0.25f) << "|-0.5| / (1.5 - -0.5)";
    EXPECT_EQ(word(0x10), 1);
    EXPECT_EQ(path, "rec/SECTIONS.txt");
    EXPECT_EQ(mode, "w");
    EXPECT_EQ(file, "--\nT\n--\nN=SECTIONS\n"
                    "I0\nS5\nE30\ns0.25\ne0.25\nF0\n;\n"
                    "I1\nS-1\nE-1\ns-1.00\ne-1.00\nF0\n;\n"
                    "END\n");
    record_at(0.0f, 0);
    EXPECT_EQ(count(kOpenFile), 1u);
}

TEST_F(HoldSectionsStepTest, TableWriterWithoutSectionsAndWithoutAFile) {
    const auto r = f.run(kTableWriter, kObject, {});
    EXPECT_EQ(r.eax, 7u) << "the close's result";
    EXPECT_EQ(file, "--\nT\n--\nN=SECTIONS\nI0\nS-1\nE-1\ns-1.00\ne-1.00\nF0\n;\nEND\n");
    // Each line written with exactly its characters, one count.
    for (const PcRaceCall& c : f.calls_to(kStreamWrite)) EXPECT_GT(c.args[1], 0u);

    // A file that cannot be opened: nothing written or closed, 0.
    file.clear();
    handle = 0;
    f.calls.clear();
    EXPECT_EQ(f.run(kTableWriter, kObject, {}).eax, 0u);
    EXPECT_TRUE(file.empty());
    EXPECT_EQ(count(kCloseFile), 0u);
    // The recorder still marks the table written.
    phase(7);
    record_at(0.0f, 0);
    EXPECT_EQ(word(0x10), 1);
}

TEST_F(HoldSectionsStepTest, LineWriterWritesFourLinesARecordAndTheTail) {
    scene(17, 17, 7);
    putf(kLine, 60.0f);
    putf(kLine + 4, -0.5f);
    putf(kLine + 8, 61.0f);
    putf(kLine + 12, 0.375f);
    f.put32(kObject + 0x10, 2);
    EXPECT_EQ(f.run(kLineWriter, kObject, {}).eax, 7u);
    EXPECT_EQ(path, "rec/LINE.txt");
    EXPECT_EQ(file, "--\nL\n--\nN=LINE\n"
                    "R\nv60.0\nl-0.5\n;\n"
                    "R\nv61.0\nl0.4\n;\n"
                    "R\nt1\nt2\n;\nEND\n");
    file.clear();
    f.put32(kObject + 0x10, 0);
    f.run(kLineWriter, kObject, {});
    EXPECT_EQ(file, "--\nL\n--\nN=LINE\nR\nt1\nt2\n;\nEND\n");
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
