// The room screens' small widgets and the host's new race: the scroll-text
// label's constructor and its text, colour and layer setters, the image
// widget's setter and draw, and the step that readies the race records for
// the next race of a LAN session.
#pragma once

#include "bridge/checked_convert.h"
#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace roomwidget {
// Scroll-text label (140 bytes).
inline constexpr u32 kLabelBytes = 0x8C, kLabelWidth = 0x10, kLabelBox = 0x14, kLabelLength = 0x18;
inline constexpr u32 kLabelText = 0x24, kLabelTextBytes = 100, kLabelLast = 0x87, kLabelColour = 0x88;
inline constexpr u32 kMeasureAttribute = 0x42C360, kTextWidth = 0x42C370, kStrncpy = 0x581780;
// The longest text whose length the label's word counts: a longer string
// is a damaged one, not a name.
inline constexpr u32 kLongestText = 0x10000;

// Image widget (60 bytes).
inline constexpr u32 kImageX = 0x00, kImageY = 0x04, kImageZ = 0x08, kImageSaved = 0x0C, kImageFlag = 0x24;
inline constexpr u32 kImageId = 0x28, kImageColour = 0x2C, kImageLayer = 0x30, kImageWord = 0x34;
inline constexpr u32 kDrawImage = 0x42D280;

// New race.
inline constexpr u32 kSessionWord = 0x7D68AC, kStartGeneration = 0x7D68A4, kStartVersion = 0x7D688C;
inline constexpr u32 kRaceRecords = 0x7D68E0, kRaceRecordBytes = 20, kRaceRecordCount = 6;
inline constexpr u32 kHosting = 0x07, kPlayerCount = 0x14, kPlayers = 0x18, kRecordsInUse = 0x60;
inline constexpr u32 kRaceReady = 0x64, kMessageVersion = 0x6C;
}  // namespace roomwidget

// 0x4EDC80: a cleared label: every word to +0x84 zero, the box 640 wide and
// the colour opaque white; EAX = the label, as a constructor answers.
template <class S>
u32 F_4edc80(Ctx<S>& k, u32 self) {
    using namespace roomwidget;
    k.fill(self, 0, kLabelColour);
    k.w32(self + kLabelBox, 640);
    k.w32(self + kLabelColour, 0xFFFFFFFF);
    return self;
}

// 0x4EDD50: the text, its measured width and its length; the scroll offset
// stays. The copy is padded to 100 bytes and its last byte forced to 0, so
// the label keeps at most 99 characters while its length counts them all.
template <class S>
void F_4edd50(Ctx<S>& k, u32 self, u32 text) {
    using namespace roomwidget;
    k.external(kMeasureAttribute, 256u);
    k.w32(self + kLabelWidth, k.external(kTextWidth, text));
    u32 length = 0;
    while (k.r8(text + length) != 0)
        if (++length > kLongestText) k.fail("label text without an end");
    k.w32(self + kLabelLength, length);
    k.external(kStrncpy, self + kLabelText, text, kLabelTextBytes);
    k.w8(self + kLabelLast, 0);
}

// 0x4EDDA0: the label's colour, answered back.
template <class S>
u32 F_4edda0(Ctx<S>& k, u32 self, u32 colour) {
    k.w32(self + roomwidget::kLabelColour, colour);
    return colour;
}

// 0x4F1CE0: the object's first word (a label's layer, a choice list's
// current item), answered back.
template <class S>
u32 F_4f1ce0(Ctx<S>& k, u32 self, u32 value) {
    k.w32(self, value);
    return value;
}

// 0x51BF50: the image widget placed; its saved position is the new one at
// depth 0 and its flag cleared.
template <class S>
void F_51bf50(Ctx<S>& k, u32 self, u32 image, u32 layer, u32 word, float x, float y, u32 colour) {
    using namespace roomwidget;
    k.w32(self + kImageLayer, layer);
    k.wf(self + kImageX, x);
    k.w32(self + kImageId, image);
    k.w32(self + kImageWord, word);
    k.wf(self + kImageY, y);
    k.w32(self + kImageColour, colour);
    k.wf(self + kImageZ, 0.0f);
    for (u32 i = 0; i < 3; ++i) k.w32(self + kImageSaved + 4 * i, k.r32(self + 4 * i));
    k.w8(self + kImageFlag, 0);
}

// 0x51BFD0: the image drawn at its position truncated toward zero (a value
// past the 32-bit range gives the integer indefinite).
template <class S>
void F_51bfd0(Ctx<S>& k, u32 self) {
    using namespace roomwidget;
    const auto x = static_cast<u32>(velora::driving::truncate_or(k.rf(self + kImageX)));
    const auto y = static_cast<u32>(velora::driving::truncate_or(k.rf(self + kImageY)));
    k.external(kDrawImage, k.r32(self + kImageId), x, y, 0u, k.r32(self + kImageLayer), k.r32(self + kImageColour));
}

// 0x4F50D0: on the host, one race record per player (owner codes the
// player's id, no value yet) and the start generation raised. The table
// holds six records and the players' records follow it, so a longer player
// list counts and resets six: a seventh record would overwrite player
// record 0.
template <class S>
void F_4f50d0(Ctx<S>& k) {
    using namespace roomwidget;
    const u32 session = k.r32(kSessionWord);
    if (session == 0 || k.r8(session + kHosting) == 0) return;
    const i32 players = static_cast<i32>(k.r32(session + kPlayerCount));
    const i32 most = static_cast<i32>(kRaceRecordCount);
    k.w32(session + kRecordsInUse, static_cast<u32>(players > most ? most : players));
    for (i32 i = 0; i < static_cast<i32>(k.r32(session + kRecordsInUse)); ++i) {
        const u32 id = k.r16(k.r32(session + kPlayers + 4 * static_cast<u32>(i)));
        const u32 record = kRaceRecords + kRaceRecordBytes * static_cast<u32>(i);
        k.w16(record + 2, id);
        k.w16(record + 0, id);
        k.w32(record + 4, 0xFFFFFFFF);
        k.w32(record + 8, 0xFFFFFFFF);
        k.w8(record + 12, 0);
        k.w32(record + 16, 0);
    }
    k.w32(kStartGeneration, k.r32(kStartGeneration) + 1);
    k.w32(kStartVersion, k.r32(session + kMessageVersion));
    k.w8(session + kRaceReady, 0);
}

}  // namespace vlrx86::body
