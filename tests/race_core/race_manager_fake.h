// A race manager services fake: each operation appends its name and
// arguments to a log (when recording) and answers from a script, a queue of
// answers per operation, then a standing answer, then 0.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "race_core/race_manager.h"

namespace velora::test_race_core {

// Stands in for the real services so that a test can steer the race rules and check the calls they
// make. An override passes its name to call(), which notes it and then looks up the answer; the
// same name string keys both the log and the script. The override then narrows the answer to its
// own return type or drops it. Three results come from plain fields instead: the offsets, the goal
// position and the returned key. A test fills the script before it runs a rule, then compares the
// log.
class FakeServices : public platform::RaceManagerServices {
public:
    // Turning this off stops only the log: queued answers are still used up.
    bool recording = true;
    std::vector<std::string> log;
    // Keys must match the override's string exactly, with upper-case hex letters; a misspelt key
    // is never found and the call answers 0.
    std::map<std::string, std::deque<std::uint32_t>> queued;
    std::map<std::string, std::uint32_t> standing;
    // The pair stays the same from call to call, so a rule that asks twice sees equal offsets: 4
    // and -4 give -4 / (4 + 4) = -0.5.
    std::pair<float, float> offsets{4.0f, -4.0f};  // answer of 4A4440
    // The fork test reads the sign: -1 leads to route 0 and 1 to route 1.
    float goal_x = 1.0f;                           // answer of 40A7D0
    std::uint32_t key_out = 0;                     // 456DC0's key, when set
    // A separate flag, so that 0 can be handed out as a key too.
    bool key_out_set = false;

    // With 5 and 6 queued and 9 standing, successive calls give 5, 6, 9, 9. Using find keeps a
    // lookup from adding entries to the maps.
    std::uint32_t answer(const char* name) {
        auto q = queued.find(name);
        if (q != queued.end() && !q->second.empty()) {
            // Copied before the pop, which destroys the element that front() refers to.
            const std::uint32_t v = q->second.front();
            q->second.pop_front();
            return v;
        }
        auto s = standing.find(name);
        return s == standing.end() ? 0u : s->second;
    }
    // Empty arguments log the bare name, while an argument of 0 still shows, as in 44B900(0).
    void note(const char* name, const std::string& args = {}) {
        if (recording) log.push_back(args.empty() ? std::string(name) : std::string(name) + "(" + args + ")");
    }
    static std::string hex(std::uint32_t v) {
        char t[16];
        std::snprintf(t, sizeof t, "%X", v);
        return t;
    }
    std::uint32_t call(const char* name) {
        note(name);
        return answer(name);
    }
    std::uint32_t call(const char* name, std::uint32_t a) {
        note(name, hex(a));
        return answer(name);
    }

    void pc_46fab0() override { call("46FAB0"); }
    void pc_47dac0() override { call("47DAC0"); }
    void pc_47dc00() override { call("47DC00"); }
    void pc_47ec00() override { call("47EC00"); }
    std::uint32_t pc_44c2c0() override { return call("44C2C0"); }
    // The cast keeps the low byte, so a scripted 0x100 arrives as 0; the bool overrides compare
    // with 0 first and would give true.
    std::uint8_t pc_43f860() override { return static_cast<std::uint8_t>(call("43F860")); }
    std::uint8_t pc_48b1a0() override { return static_cast<std::uint8_t>(call("48B1A0")); }
    bool pc_43f960() override { return call("43F960") != 0; }
    std::uint8_t pc_456d60() override { return static_cast<std::uint8_t>(call("456D60")); }
    void pc_4f0dd0() override { call("4F0DD0"); }
    void pc_4f0e40() override { call("4F0E40"); }
    std::uint32_t pc_456720(std::uint32_t a) override { return call("456720", a); }
    void pc_4f2ac0() override { call("4F2AC0"); }
    void pc_4f2df0() override { call("4F2DF0"); }
    // A negative value is logged as its 32-bit pattern: -1 reads FFFFFFFF.
    void pc_4f2b20(std::int32_t s) override { call("4F2B20", static_cast<std::uint32_t>(s)); }
    std::uint8_t pc_45a2b0(std::uint8_t car) override { return static_cast<std::uint8_t>(call("45A2B0", car)); }
    std::uint32_t pc_55a930() override { return call("55A930"); }
    bool pc_48b350() override { return call("48B350") != 0; }
    std::uint32_t pc_46c500() override { return call("46C500"); }
    std::uint32_t pc_44bec0() override { return call("44BEC0"); }
    void pc_409f90(std::uint32_t a) override { call("409F90", a); }
    void pc_40a240() override { call("40A240"); }
    std::array<float, 3> pc_40a7d0(const std::array<float, 3>&) override {
        // The scripted answer is dropped and the input point is not logged.
        call("40A7D0");
        return {goal_x, 0.0f, 0.0f};
    }
    void pc_40a010() override { call("40A010"); }
    void pc_44b900(std::uint32_t k) override { call("44B900", k); }
    void pc_46c410(std::uint32_t a) override { call("46C410", a); }
    void pc_46c400(std::uint32_t a) override { call("46C400", a); }
    bool pc_44b7b0(std::uint32_t f) override { return call("44B7B0", f) != 0; }
    std::uint8_t pc_4957f0() override { return static_cast<std::uint8_t>(call("4957F0")); }
    std::uint8_t pc_48b310() override { return static_cast<std::uint8_t>(call("48B310")); }
    std::uint8_t pc_495490() override { return static_cast<std::uint8_t>(call("495490")); }
    std::uint32_t pc_44bdd0() override { return call("44BDD0"); }
    void pc_495b60() override { call("495B60"); }
    std::uint32_t pc_495b10() override { return call("495B10"); }
    std::uint32_t pc_495b70() override { return call("495B70"); }
    std::uint32_t pc_495b30() override { return call("495B30"); }
    bool pc_4b00d0() override { return call("4B00D0") != 0; }
    std::uint32_t pc_4b0190() override { return call("4B0190"); }
    std::uint32_t pc_4b0110(std::uint32_t a, std::uint32_t b) override {
        note("4B0110", hex(a) + "," + hex(b));
        return answer("4B0110");
    }
    void pc_48b3a0() override { call("48B3A0"); }
    void pc_495610() override { call("495610"); }
    std::uint32_t pc_45a0a0() override { return call("45A0A0"); }
    std::uint32_t pc_456d10() override { return call("456D10"); }
    void pc_456d20(std::uint32_t p) override { call("456D20", p); }
    // Logs the work's first 32-bit word, by which the tests tell the cars apart: 476760(8) to
    // 476760(B).
    void pc_476760(driving::Bytes work) override { call("476760", work.u32(0)); }
    bool pc_456dc0(std::uint32_t a, std::uint32_t& key, std::uint32_t b) override {
        // Noted before the key is replaced, so the log shows the caller's key: 456DC0(3,3,1) even
        // when 5 is handed back.
        note("456DC0", hex(a) + "," + hex(key) + "," + hex(b));
        // The key is written even when the scripted answer is no.
        if (key_out_set) key = key_out;
        return answer("456DC0") != 0;
    }
    std::uint16_t pc_49b2d0() override { return static_cast<std::uint16_t>(call("49B2D0")); }
    bool pc_456d50() override { return call("456D50") != 0; }
    std::uint32_t pc_456d40() override { return call("456D40"); }
    bool pc_456de0(std::int32_t a) override { return call("456DE0", static_cast<std::uint32_t>(a)) != 0; }
    std::uint16_t pc_43d470(std::uint32_t t) override { return static_cast<std::uint16_t>(call("43D470", t)); }
    void pc_4aeef0(std::uint32_t a, std::uint32_t b, float c) override {
        char t[64];
        // %g also prints infinities and NaN as text, which the time-over test compares as inf,
        // -inf and -nan.
        std::snprintf(t, sizeof t, "%X,%X,%g", a, b, static_cast<double>(c));
        note("4AEEF0", t);
    }
    void pc_458450() override { call("458450"); }
    void pc_467190() override { call("467190"); }
    std::uint32_t pc_4962a0() override { return call("4962A0"); }
    void pc_453080(std::uint32_t a) override { call("453080", a); }
    std::uint32_t pc_4ef710() override { return call("4EF710"); }
    void pc_465f20() override { call("465F20"); }
    std::uint32_t pc_44dc50(std::uint32_t key) override { return call("44DC50", key); }
    std::uint32_t pc_48b330() override { return call("48B330"); }
    void pc_48b340() override { call("48B340"); }
    std::pair<float, float> pc_4a4440(std::uint32_t length, const std::array<float, 3>&,
                                      const std::array<float, 3>&) override {
        // Only the length reaches the log; the two points are ignored.
        call("4A4440", length);
        return offsets;
    }
    std::uint32_t pc_48b3d0() override { return call("48B3D0"); }
    void pc_467e00() override { call("467E00"); }
};

}  // namespace velora::test_race_core
