// What the stack-service and owner-call tests share: a context whose
// frontend state holds screens the test registers (storage with the key at
// +4 and the class at +8 in the state's handle table), a callback table
// naming class c's factory 0x500000 + c, and stand-ins for the calls the
// services make out of their files: screens that log their slots and answer
// init as told, a command interpreter that logs and refuses as told, and a
// network play memory of words, bytes, strings and views.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"

namespace velora::glue_fixture {

using u32 = std::uint32_t;
using platform::NativeEventFunction36State;
namespace ol = driving::owner_layout;

// A text table file: text i is "T<i>" unless `texts` gives it.
inline std::vector<std::uint8_t> text_file(u32 count, const std::map<u32, std::string>& texts) {
    std::vector<std::uint8_t> file(8 + 4 * (count + 1), 0);
    std::vector<u32> offsets;
    for (u32 i = 0; i < count; ++i) {
        const std::string s = texts.count(i) ? texts.at(i) : "T" + std::to_string(i);
        offsets.push_back(static_cast<u32>(file.size()));
        for (char c : s) {
            file.push_back(static_cast<std::uint8_t>(c));
            file.push_back(0);
        }
        file.push_back(0);
        file.push_back(0);
    }
    std::memcpy(file.data(), "txet", 4);
    const u32 size = static_cast<u32>(file.size());
    std::memcpy(file.data() + 4, &size, 4);
    std::memcpy(file.data() + 8, offsets.data(), 4 * offsets.size());
    return file;
}

// One frontend state with its screens and network memory; the calls out go
// to the world made last.
struct World {
    static inline World* current = nullptr;

    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    NativeEventFunction36State& s = context->frontend;

    // Screens: storage by handle, the handle the factory of a class makes,
    // init answers (1 when absent) and the log of slots and commands.
    std::map<u32, std::array<std::uint8_t, 16>> storages;
    std::map<u32, u32> made;
    std::map<u32, u32> init_answers;
    std::vector<std::string> log;
    // The command interpreter: the routine it reports as refused (0 for
    // none) and the result word it answers.
    u32 command_refusal = 0;
    u32 command_result = 0;
    // The network play's memory.
    bool mapped = true;
    std::map<u32, u32> words;
    std::map<u32, std::string> strings;
    std::map<u32, std::vector<std::uint8_t>> views;
    std::string formatted;  // what the format answers ("" means the format string itself)
    std::vector<std::pair<u32, std::vector<u32>>> invoked;

    World() {
        current = this;
        for (u32 i = 0; i < driving::kClassCount; ++i) s.event.callbacks[i] = {i, 0x500000 + i};
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World() {
        if (current == this) current = nullptr;
    }

    // The calls out of the services, answered by the current world.
    static void install() {
        platform::FrontendServiceCalls c = platform::frontend_default_service_calls();
        c.handle_virtual = [](void*, unsigned handle, unsigned slot) -> unsigned {
            current->log.push_back("slot " + std::to_string(slot) + " " + hex(handle));
            if (slot != platform::screen_slot::kInit) return 0;
            const auto it = current->init_answers.find(handle);
            return it == current->init_answers.end() ? 1u : it->second;
        };
        c.callback = [](void*, unsigned factory, unsigned long) -> unsigned {
            const u32 cls = factory - 0x500000;
            current->log.push_back("make " + std::to_string(cls));
            const auto it = current->made.find(cls);
            return it == current->made.end() ? 0u : it->second;
        };
        c.commands = [](NativeEventFunction36State& state, unsigned routine, driving::Bytes, unsigned long offset,
                        const unsigned* args, unsigned long count) -> unsigned {
            std::string line = "command " + hex(routine) + " @" + std::to_string(offset);
            for (unsigned long i = 0; i < count; ++i) line += " " + std::to_string(args[i]);
            current->log.push_back(line);
            if (current->command_refusal != 0) state.event.missing = current->command_refusal;
            return current->command_result;
        };
        c.embedded_void = [](void*, unsigned, driving::Bytes, unsigned long) -> unsigned { return 0; };
        c.embedded_u32 = [](void*, unsigned, driving::Bytes, unsigned long, unsigned) -> unsigned { return 0; };
        c.network_mapped = [] { return current->mapped; };
        c.network_u32 = [](u32 a) { return current->words.count(a) ? current->words.at(a) : 0u; };
        c.network_u8 = [](u32 a) {
            return static_cast<std::uint8_t>(current->words.count(a) ? current->words.at(a) : 0u);
        };
        c.network_string = [](u32 a) { return current->strings.count(a) ? current->strings.at(a) : std::string(); };
        c.network_put32 = [](u32 a, u32 v) { current->words[a] = v; };
        c.network_put_string = [](u32 a, const std::string& t) { current->strings[a] = t; };
        c.network_view = [](u32 a, unsigned long n) -> std::uint8_t* {
            auto it = current->views.find(a);
            return it == current->views.end() || it->second.size() < n ? nullptr : it->second.data();
        };
        c.network_format = [](u32 f, const u32*, unsigned long) {
            return current->formatted.empty() ? current->strings[f] : current->formatted;
        };
        c.network_invoke = [](platform::NativeRuntimeContext&, u32 routine, u32 self, const u32* args,
                              unsigned long count, u32& out) -> unsigned {
            std::vector<u32> all{self};
            all.insert(all.end(), args, args + count);
            current->invoked.emplace_back(routine, all);
            out = 0;
            return 1;
        };
        platform::frontend_set_service_calls(&c);
    }

    static std::string hex(u32 v) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", v);
        return text;
    }

    // Registers a screen in the state's handle table.
    void screen(u32 handle, u32 cls, u32 key = 0) {
        auto& bytes = storages[handle];
        bytes.fill(0);
        std::memcpy(bytes.data() + 4, &key, 4);
        std::memcpy(bytes.data() + 8, &cls, 4);
        auto& table = s.screens.handles;
        for (u32 i = 0; i < s.screens.handle_count; ++i)
            if (table[i].handle == handle) {
                table[i].storage = bytes.data();
                return;
            }
        table[s.screens.handle_count] = {handle, bytes.data(), bytes.size()};
        ++s.screens.handle_count;
    }
    // A screen the factory of class `cls` makes.
    void makes(u32 cls, u32 handle, u32 key = 0) {
        screen(handle, cls, key);
        made[cls] = handle;
    }

    driving::Bytes owner() { return platform::frontend_owner_bytes(s); }
    u32 word(std::size_t offset) { return owner().u32(offset); }
    void put(std::size_t offset, u32 value) { owner().put32(offset, value); }
    std::uint8_t& byte(std::size_t offset) { return s.object_arena[offset]; }

    // Stacks the handles as levels 1, 2, ...
    void stack(std::initializer_list<u32> handles) {
        std::int32_t depth = 0;
        for (u32 h : handles) put(ol::kStack + 4 * static_cast<std::size_t>(++depth), h);
        owner().puti(ol::kStackDepth, depth);
    }

    bool logged(const std::string& line) const {
        for (const auto& l : log)
            if (l == line) return true;
        return false;
    }
};

// Installs the world's calls for the test and puts the defaults back after.
struct GlueServices : ::testing::Test {
    void SetUp() override { World::install(); }
    void TearDown() override { platform::frontend_set_service_calls(nullptr); }
};

}  // namespace velora::glue_fixture
