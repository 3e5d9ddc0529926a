// The frontend's records that the context's frontend state holds in place:
// the animated sprites (their operations are the frontend's,
// frontend/frontend_sprites.cpp), the record manager, the board records, the
// showroom and the network screens' widgets. They live with the context,
// below the frontend and network folders, which fill them in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "install/gui_pack.h"

namespace velora::platform {

// The timing of one scene of a sprite bank: five floats. The first is the
// scene's frame count (its last frame is one less), the third and fourth
// its width and height in pixels, the fifth its first frame.
struct FrontendSpriteTiming {
    float frames = 0;
    float second = 0;
    float width = 640.0f;
    float height = 480.0f;
    float first = 0;
};
static_assert(sizeof(FrontendSpriteTiming) == 20);

// A frame of the sprite clock: a 60 Hz step, a second step flag and the
// pause flag (only slots marked to run during pauses advance).
struct FrontendSpriteClock {
    std::uint8_t step = 0;
    std::uint8_t second_step = 0;
    std::uint8_t paused = 0;
};

// Play words: what a slot does once its frame passes the end of its range.
enum : std::uint32_t {
    kSpriteLoop = 0,         // starts again (status 2)
    kSpriteHold = 1,         // holds the last frame (status 3)
    kSpriteDriven = 2,       // the caller sets the frame; no end state
    kSpriteOnce = 3,         // frees the slot
    kSpriteHoldRelease = 5,  // holds the last frame (status 4); freed once drawn
};

// Status words.
enum : std::uint32_t {
    kSpritePlaying = 1,
    kSpriteLooped = 2,
    kSpriteEnded = 3,
    kSpriteReleaseAfterDraw = 4,
};

// One sprite slot: 29 words. The first 16 bits and the quadruple speed,
// frame time, canvas width and height start as 256 and (1.0, 0, 640.0,
// 480.0), the colour as 0xFFFFFFFF.
struct FrontendSprite {
    std::uint8_t in_use = 0;        // +0
    std::uint8_t shown = 1;         // +1
    std::uint8_t pause_run = 0;     // +2: advances while the clock is paused
    std::uint8_t spare = 0;         // +3
    std::uint32_t token = 0;        // +4: bank << 16 | scene
    std::uint32_t control = 0;      // +8: the play word
    std::uint32_t status = 0;       // +12
    std::uint32_t option = 0;       // +16: the option word given to create
    std::int32_t frame = 0;         // +20: the frame time as a whole frame (x86 0x428840)
    float speed = 1.0f;             // +24: frames per step; negative plays backwards
    float frame_time = 0.0f;        // +28
    float canvas_width = 640.0f;    // +32
    float canvas_height = 480.0f;   // +36
    float first_frame = 0.0f;       // +40
    float end_frame = 0.0f;         // +44: the last frame of the range
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // +48, row-major
    std::uint32_t colour = 0xFFFFFFFF;  // +112
};
static_assert(sizeof(FrontendSprite) == 116);
static_assert(offsetof(FrontendSprite, control) == 8 && offsetof(FrontendSprite, frame) == 20 &&
              offsetof(FrontendSprite, speed) == 24 && offsetof(FrontendSprite, matrix) == 48 &&
              offsetof(FrontendSprite, colour) == 112);

// The table of animated frontend sprites: 1,344 slots in 21 groups of 64
// (a group is a layer: group g holds slots 64g to 64g + 63), with each
// group's count of slots in use, and the scene timings of the sprite banks
// 32 to 74.
class FrontendSprites {
public:
    static constexpr std::uint32_t kSlots = 1344;
    static constexpr std::uint32_t kGroups = 21;
    static constexpr std::uint32_t kGroupSize = 64;
    static constexpr std::uint32_t kFirstBank = 32;
    static constexpr std::uint32_t kLastBank = 74;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // Slots to their reset state, every count 0, every group's search
    // restarting at place 0; the bank timings stay.
    void reset();
    // Every slot out of use and every count 0; nothing else changes.
    void clear_allocations();

    // A sprite of scene `id` (bank << 16 | scene) in `group`. With `frames`
    // the range is first..last (a negative last meaning the scene's last
    // frame), else the scene's own. Returns 64 x group + the place, or
    // kNone when the id lies outside 0x200000..0x4AFFFF, the group is above
    // 20 or full, or the bank has no such scene. Places are handed out round
    // robin: the search starts after the place the group gave last.
    std::uint32_t create(std::uint32_t id, std::uint32_t group, std::uint32_t play, std::int32_t first,
                         std::int32_t last, bool frames, std::uint32_t option);
    // The slot's former in-use flag (0 for a handle above 1,343); the slot is
    // freed.
    std::uint32_t release(std::uint32_t handle);
    FrontendSprite* get(std::uint32_t handle);
    const FrontendSprite* get(std::uint32_t handle) const;
    // The slot's status word; 0 for a handle above 1,343.
    std::uint32_t status(std::uint32_t handle) const;
    bool set_matrix(std::uint32_t handle, const std::array<float, 16>& matrix);
    bool set_speed(std::uint32_t handle, float speed);
    // Sets the frame time to `frame`; false for a handle above 1,343.
    bool set_frame(std::uint32_t handle, std::int32_t frame);
    // After the slot was shown: frees it when it is in use with status 4.
    void drawn(std::uint32_t index);
    // One step of every slot in use (see the source for the rule).
    void tick(FrontendSpriteClock clock);

    // True, with `timing` set, when the bank of `id` holds its scene;
    // otherwise false with `timing` untouched.
    bool bank_scene(std::uint32_t id, FrontendSpriteTiming& timing) const;
    // Installs a bank's scene timings: banks 32 to 74, 1 to 65,536 records,
    // every value finite. False (nothing changed) otherwise.
    bool bind_timing(std::uint32_t bank, const std::vector<FrontendSpriteTiming>& records);
    // Fills the timing of bank `tag` (44 the shared UI pack, 68 the frontend
    // preview view) from the pack's scenes: for each scene its root (last)
    // component's frame count (+8), second value (+12), size (the two signed
    // halves of +0) and first frame (+4). False for another tag, a pack
    // without scenes or a scene whose root cannot be read.
    bool bind(std::uint32_t tag, const GameUiPack& pack);

    std::uint32_t group_count(std::uint32_t group) const { return group < kGroups ? counts_[group] : 0; }

private:
    void free_slot(std::uint32_t handle);

    std::array<FrontendSprite, kSlots> slots_{};
    std::array<std::uint32_t, kGroups> counts_{};
    std::array<std::uint32_t, kGroups> last_place_ = initial_places();
    std::array<std::vector<FrontendSpriteTiming>, kLastBank - kFirstBank + 1> timings_;

    static constexpr std::array<std::uint32_t, kGroups> initial_places() {
        std::array<std::uint32_t, kGroups> places{};
        for (auto& p : places) p = kGroupSize - 1;
        return places;
    }
};

// What the record request's reset needs of the game: the release routine
// of its handles (x86 0x525F80) and the deleting destructor of its owned
// object (virtual slot 0, delete flag 1). Each answers false when it refuses;
// a missing callback refuses.
struct FrontendRecordServices {
    void* user = nullptr;
    bool (*release_525f80)(void* user, std::uint32_t handle) = nullptr;
    bool (*destroy)(void* user, std::uint32_t object, std::uint32_t flags) = nullptr;
};

struct FrontendRecordManager {
    static constexpr std::uint32_t kGuest = 0x65F0C0;
    static constexpr std::size_t kSize = 0x1DB40;  // 121,664 bytes
    static constexpr std::uint32_t kRequestGuest = 0x98A708;
    static constexpr std::size_t kRequestSize = 920;

    std::vector<std::uint8_t> records[3];  // 332, 332 and 500 bytes once constructed
    // The game's record manager (0x65F0C0) and its record request (0x98A708).
    std::vector<std::uint8_t> manager = std::vector<std::uint8_t>(kSize, 0);
    std::vector<std::uint8_t> request = std::vector<std::uint8_t>(kRequestSize, 0);
    FrontendRecordServices services;

    // The game's manager reset (x86 0x4940D0, frontend/frontend_record_manager.cpp)
    // over these bytes: resets the record request (x86 0x435FF0) and, only when
    // that succeeds, the rows, the slots and the row counts. 1, or 0 with
    // nothing else changed.
    std::uint32_t reset();
};

struct FrontendRankingsOutput;

// The record of a board screen (rankings, ghosts, courses, modes, board48,
// board50): the game object, the latest fault's x86 address (0 while none;
// only construct clears it), whether construct completed, and what the
// display hands the host (frontend/frontend_rankings_shared.h: the line
// table, the glyphs and the list images), made on first use.
struct FrontendRankings {
    std::vector<std::uint8_t> buffer;  // 163,740 bytes once constructed
    std::uint32_t fault = 0;
    std::uint8_t constructed = 0;
    std::shared_ptr<FrontendRankingsOutput> output;
};

// The transmission select: the game's 500-byte object, the first failure's
// x86 address (0 while none) and whether construct completed.
struct FrontendTransmission {
    static constexpr std::size_t kSize = 500;
    std::array<std::uint8_t, kSize> object{};
    std::uint32_t fault = 0;
    std::uint8_t constructed = 0;
};

// The music select, the same way over its 1,140-byte object.
struct FrontendMusic {
    static constexpr std::size_t kSize = 1140;
    std::array<std::uint8_t, kSize> object{};
    std::uint32_t fault = 0;
    std::uint8_t constructed = 0;
};

struct FrontendUiResources;
class FrontendChoiceList;
class FrontendList;
struct FrontendShowroomOutput;

// The car showroom's state (frontend/frontend_showroom.h works on it): the
// game object in its own layout, the sprite table its UI record draws into,
// the screen's own UI record and choice list (made on first use), the
// first fault and the constructed flag, the line table of its texts and the
// items its control and display hand the presenter.
struct FrontendShowroom {
    std::vector<std::uint8_t> object;  // the game object, zeroed and rebuilt by construct
    FrontendSprites* sprites = nullptr;
    std::shared_ptr<FrontendUiResources> ui;
    std::shared_ptr<FrontendChoiceList> list;  // over the object's list record
    std::uint32_t fault = 0;
    std::uint8_t constructed = 0;
    std::array<std::array<char, 128>, 16> lines{};
    std::shared_ptr<FrontendShowroomOutput> output;  // glyphs, list images and window icons
};

// What the network screens' widgets keep between calls: the one table of
// 16 lines of 128 bytes that splitting and wrapping fill and the line
// draws and the height read (the game's table at guest 0x8303E8), shared
// by every widget on network memory; the UI resource service their rows'
// sprites go through; and the frontend's list objects over each choice
// list and menu record of network memory, by guest address, made when the
// record is constructed and dropped when it is destroyed.
struct NetworkWidgets {
    std::array<std::array<char, 128>, 16> lines{};
    std::shared_ptr<FrontendUiResources> ui;
    std::map<std::uint32_t, std::shared_ptr<FrontendChoiceList>> lists;
    std::map<std::uint32_t, std::shared_ptr<FrontendList>> menus;
};

}  // namespace velora::platform
