// The record manager of the ranking screens (the game's object at 0x65F0C0)
// and its record request (0x98A708): the native answers to their resets.
// The manager's storage is the context's (runtime/frontend_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

// Record request layout (920 bytes).
inline constexpr std::size_t kRecordRequestState = 4;       // +4, +8: 0 after a reset
inline constexpr std::size_t kRecordRequestIndex = 12;      // -1 after a reset
inline constexpr std::size_t kRecordRequestOperation = 20;  // 9 (idle) after a reset
inline constexpr std::size_t kRecordRequestOwned = 48;      // owned object, destroyed by the reset
inline constexpr std::size_t kRecordRequestFlags = 908;     // +908 to +918 cleared by the reset
inline constexpr std::size_t kRecordRequestFlagsEnd = 919;

// Record manager layout (121,664 bytes).
inline constexpr std::size_t kRecordRows = 15;
inline constexpr std::size_t kRecordRowSize = 64;        // row i at +64 i
inline constexpr std::size_t kRecordRowCount = 0x13D1C;  // rows of the last reply
inline constexpr std::size_t kRecordRowCountBefore = 0x13D20;
inline constexpr std::size_t kRecordWord13d24 = 0x13D24;
inline constexpr std::size_t kRecordByte13d34 = 0x13D34;
inline constexpr std::size_t kRecordSlots = 15;
inline constexpr std::size_t kRecordSlotBase = 0x1D9F4;  // slot i at +0x1D9F4 + 20 i
inline constexpr std::size_t kRecordSlotSize = 20;
inline constexpr std::size_t kRecordSlotCount = 0x1DB20;

// x86 0x435FF0: clears the bytes +908 to +918, releases the handles +36,
// +40, +44, +24, +28 and +32 in this order (each non-zero one through the
// release routine, then 0), destroys the owned object +48 (then 0), and
// writes 9 to +20, 0 to +4 and +8 and -1 to +12. 1; 0 as soon as a release
// or the destruction is refused, with the later fields left as they were. A
// view under 920 bytes raises its range error before anything is written.
std::uint32_t record_request_reset_435ff0(driving::Bytes request, const FrontendRecordServices& services);

// x86 0x4940D0 on a manager view of 121,664 bytes and its request: the
// request reset first; only when it succeeds the row count moves to
// +0x13D20, +0x13D1C, +0x13D24, the byte +0x13D34 and the slot count become
// 0, every slot is marked handled (+0 and +4 = 0, byte +8 = 1) and every row
// empty (+20 = -1, key +48 and +52 = 0). 1, or 0 with the manager unchanged.
std::uint32_t record_manager_reset_4940d0(driving::Bytes manager, driving::Bytes request,
                                          const FrontendRecordServices& services);

}  // namespace velora::platform
