// The network library's two questions to a server while it starts: the
// address request (under which address and port does the server see our
// socket) and the probe request (a three-stage probe over a socket of its
// own that ends with a result of 1, 2 or 3), their messages, their reply
// readers and the polls that drain their sockets. One body per game
// routine, instantiated by every translation set that holds it.
#pragma once

#include "translated/routines/netlib/netlib_client.h"
#include "translated/routines/netlib/netlib_startup.h"

namespace vlrx86::body {

namespace nlr {
inline constexpr u32 kProbeVtable = 0x5ED1FC, kAddressVtable = 0x5ED3FC;
inline constexpr u32 kProbeBytes = 72, kAddressBytes = 48;
// Probe request fields.
inline constexpr u32 kSocket = 8, kServer = 16, kSecond = 24, kReported = 32, kResult = 40, kDone = 44,
                     kState = 48, kTries = 52, kTimer = 56;
// Address request fields.
inline constexpr u32 kAskSocket = 8, kAskServer = 12, kSeen = 20, kAnswered = 28, kAskTries = 29, kAskTimer = 32;
inline constexpr u32 kFinished = 4;
// The receive and write buffer of every request routine.
inline constexpr u32 kDatagramBytes = 1328;
// A sender that never stops would keep the service update in its receive
// loop: each call reads at most this many datagrams and the next update
// goes on.
inline constexpr u32 kReadBound = 256;
// Seconds without an answer before a resend (a float of the image).
inline constexpr u32 kResendInterval = 0x628064;
// The outcome of a receive code from -8 to -2 is the image's byte at
// table + code: 0 stop, 1 read on, 2 report and stop.
inline constexpr u32 kProbeOutcomes = 0x5355D0, kAddressOutcomes = 0x535B9C;
inline constexpr u32 kProbeFile = 0x5ECF48, kAddressFile = 0x5ED2B4, kRequestText = 0x5ECFB0;
inline constexpr u32 kWarn = 0x5EA6B8, kInfo = 0x5EA764, kAssertChannel = 0x627E10;
}  // namespace nlr

// A receive result that is no datagram: whether the loop reads on. Codes
// from -8 to -2 go by the image's table; the rest are reported.
template <class S>
bool read_on(Ctx<S>& k, u32 table, u32 n, u32 file, u32 function, u32 line) {
    const i32 code = static_cast<i32>(n);
    if (code >= -8 && code <= -2) {
        switch (k.r8(table + n)) {
        case 0: return false;
        case 1: return true;
        case 2: break;
        default: k.jump_table_fault();
        }
    }
    lib_log(k, file, function, line, nlr::kWarn, nlr::kRequestText, 0x5ED238u);
    return false;
}

// The received length the readers may use: the socket's count, never past
// the buffer it was read into.
inline u32 received_length(u32 n) { return n < nlr::kDatagramBytes ? n : nlr::kDatagramBytes; }

// A request message with `value` written into a datagram buffer and sent to
// `to` through the probe request's own socket; a failed write is reported
// at `line` and the datagram goes anyway. The count the socket sent, and the
// length written.
template <class S>
u32 send_stage(Ctx<S>& k, u32 self, u32 value, u32 to, u32 function, u32 line, u32* length_out = nullptr) {
    Locals frame(k.c, 8 + 4 + nlr::kDatagramBytes);
    const u32 message = frame.at(0), length = frame.at(8), buffer = frame.at(12);
    k.template method<0x535ba0>(message, value);
    k.w32(length, 0);
    if ((k.template method<0x535bc0>(message, buffer, nlr::kDatagramBytes, 0u, length) & 0xFF) == 0)
        lib_assert(k, false, {nlr::kProbeFile, function, line, nlr::kAssertChannel, 0x5ECF28});
    const u32 written = k.r32(length);
    if (length_out != nullptr) *length_out = written;
    return k.virtual_call(self + nlr::kSocket, 4, to, buffer, written);
}

// ---- Request objects --------------------------------------------------------

// 0x5355D0: a probe request to the server, over a socket of its own opened
// for broadcast and bound to a random port above 1024.
template <class S>
u32 F_5355d0(Ctx<S>& k, u32 self, u32 server) {
    SehFrame<S> seh(k, 0x59331C);
    k.w32(self, nlr::kProbeVtable);
    k.template method<0x5653f0>(self + nlr::kSocket);
    k.template method<0x524ea0>(self + nlr::kServer, server);
    k.template method<0x524e80>(self + nlr::kSecond);
    k.template method<0x524e80>(self + nlr::kReported);
    k.w8(self + nlr::kDone, 0);
    k.w32(self + nlr::kState, 0);
    k.w8(self + nlr::kTries, 0);
    k.template method<0x565b80>(self + nlr::kTimer);
    const u32 opened = k.virtual_call(self + nlr::kSocket, 1, 1u) & 0xFF;
    u32 port = k.template method<0x525a30>(k.template call<0x5242d0>());
    if ((port & 0xFFFF) <= 0x400) port += 0x401;
    if (opened == 0)
        lib_log(k, nlr::kProbeFile, 0x5ED248u, 86u, nlr::kWarn, nlr::kRequestText, 0x5ED29Cu);
    else
        k.virtual_call(self + nlr::kSocket, 3, port);
    return self;
}

// 0x534B50: the first stage's message (value 0) to the server, the timer
// started; AL 1 when the socket sent all of it.
template <class S>
Al F_534b50(Ctx<S>& k, u32 self) {
    const u32 cookie = k.guard_load();
    k.w32(self + nlr::kState, 1);
    k.template method<0x565af0>(self + nlr::kTimer);
    lib_log(k, nlr::kProbeFile, 0x5ECF70u, 99u, nlr::kInfo, nlr::kRequestText, 0x5ECFC0u);
    u32 length = 0;
    const u32 sent = send_stage(k, self, 0, self + nlr::kServer, 0x5ECF70, 104, &length);
    k.guard_check(cookie);
    return {static_cast<u8>(sent == length)};
}

// 0x534C40: 1 until the probe has finished.
template <class S>
u32 F_534c40(Ctx<S>& k, u32 self) {
    return k.r32(self + nlr::kState) != nlr::kFinished ? 1 : 0;
}

// 0x534C50: the done flag in AL.
template <class S>
u32 F_534c50(Ctx<S>& k, u32 self) {
    return (k.c.eax & 0xFFFFFF00u) | k.r8(self + nlr::kDone);
}

// 0x534C60: where the result lies.
template <class S>
u32 F_534c60(Ctx<S>&, u32 self) {
    return self + nlr::kResult;
}

// 0x5357F0: an address request to the server over a socket it does not
// own; nothing sent yet.
template <class S>
u32 F_5357f0(Ctx<S>& k, u32 self, u32 socket, u32 server) {
    SehFrame<S> seh(k, 0x593346);
    k.w32(self, nlr::kAddressVtable);
    k.w32(self + nlr::kAskSocket, socket);
    k.template method<0x524ea0>(self + nlr::kAskServer, server);
    k.template method<0x524e80>(self + nlr::kSeen);
    k.w8(self + nlr::kAnswered, 0);
    k.w8(self + nlr::kAskTries, 0);
    k.template method<0x565b80>(self + nlr::kAskTimer);
    return self;
}

// 0x5356C0: the first address query, the timer started; AL 1 when the
// socket sent all of it.
template <class S>
Al F_5356c0(Ctx<S>& k, u32 self) {
    const u32 cookie = k.guard_load();
    k.template method<0x565af0>(self + nlr::kAskTimer);
    Locals frame(k.c, 4 + 4 + nlr::kDatagramBytes);
    const u32 query = frame.at(0), length = frame.at(4), buffer = frame.at(8);
    k.template method<0x535e50>(query);
    k.w32(length, 0);
    if ((k.template method<0x535e60>(query, buffer, nlr::kDatagramBytes, 0u, length) & 0xFF) == 0)
        lib_assert(k, false, {nlr::kAddressFile, 0x5ED2D4, 43, nlr::kAssertChannel, 0x5ED310});
    const u32 written = k.r32(length);
    const u32 sent = k.virtual_call(k.r32(self + nlr::kAskSocket), 4, self + nlr::kAskServer, buffer, written);
    k.guard_check(cookie);
    return {static_cast<u8>(sent == written)};
}

// 0x535770: 1 while no reply came and fewer than five resends were made.
template <class S>
u32 F_535770(Ctx<S>& k, u32 self) {
    return k.r8(self + nlr::kAnswered) == 0 && k.r8(self + nlr::kAskTries) < 5 ? 1 : 0;
}

// 0x535790: the answered flag in AL.
template <class S>
u32 F_535790(Ctx<S>& k, u32 self) {
    return (k.c.eax & 0xFFFFFF00u) | k.r8(self + nlr::kAnswered);
}

// 0x5357A0: where the reported address lies; asking before a reply is
// reported.
template <class S>
u32 F_5357a0(Ctx<S>& k, u32 self) {
    lib_assert(k, k.r8(self + nlr::kAnswered) != 0, {nlr::kAddressFile, 0x5ED330, 61, nlr::kAssertChannel, 0x5ED388});
    return self + nlr::kSeen;
}

// 0x535BA0: a request message (type 20, version 1) carrying the value.
template <class S>
u32 F_535ba0(Ctx<S>& k, u32 self, u32 value) {
    k.w8(self, 20);
    k.w16(self + 2, 1);
    k.w32(self + 4, value);
    return self;
}

// 0x535E50: an address query (type 30, version 1).
template <class S>
u32 F_535e50(Ctx<S>& k, u32 self) {
    k.w8(self, 30);
    k.w16(self + 2, 1);
    return self;
}

// The padded head both messages start with: the type, a skipped byte and
// the version as it lies in the record. The writers and readers take the
// offset word nowhere back on failure: it stays where the last step that
// fitted left it.
template <class S>
bool write_head(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    k.w32(next, start);
    return (k.template call<0x525ad0>(buffer, length, start, next, self, 1u) & 0xFF) != 0 &&
           (k.template call<0x525a60>(buffer, length, k.r32(next), next, 1u) & 0xFF) != 0 &&
           (k.template call<0x525ad0>(buffer, length, k.r32(next), next, self + 2, 2u) & 0xFF) != 0;
}

// 0x535BC0: the request message's 8 bytes: its head, the value's low byte
// and three zeros.
template <class S>
Al F_535bc0(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    Locals zero(k.c, 4);
    k.w32(zero.base, 0);
    bool ok = write_head(k, self, buffer, length, start, next) &&
              (k.template call<0x525ad0>(buffer, length, k.r32(next), next, self + 4, 1u) & 0xFF) != 0;
    for (u32 i = 0; i < 3 && ok; ++i)
        ok = (k.template call<0x525ad0>(buffer, length, k.r32(next), next, zero.base, 1u) & 0xFF) != 0;
    return {static_cast<u8>(ok)};
}

// 0x535E60: the address query's 4 bytes.
template <class S>
Al F_535e60(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    return {static_cast<u8>(write_head(k, self, buffer, length, start, next))};
}

// Slot 0 of the probe request: its socket closed, its records marked, and
// on bit 0 its block freed.
template <class S>
u32 probe_deleting(Ctx<S>& k, u32 self, u32 flags) {
    k.template method<0x5655c0>(self + nlr::kSocket);
    for (const u32 record : {nlr::kServer, nlr::kSecond, nlr::kReported}) k.template method<0x524cf0>(self + record);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// Slot 0 of the address request: its records marked, and on bit 0 its
// block freed. The socket is the service's.
template <class S>
u32 address_deleting(Ctx<S>& k, u32 self, u32 flags) {
    for (const u32 record : {nlr::kAskServer, nlr::kSeen}) k.template method<0x524cf0>(self + record);
    if ((flags & 1) != 0) k.template call<0x523200>(self);
    return self;
}

// ---- Address reply reception ------------------------------------------------

// The version read after the type: 2 at offset 1 (packed), else 1 at
// offset 2 (padded, a byte skipped); the offset word just past it.
template <class S>
bool read_version(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    k.w32(next, start);
    if ((k.template call<0x525b30>(buffer, length, start, next, self, 1u) & 0xFF) == 0 ||
        (k.template call<0x525b30>(buffer, length, k.r32(next), next, self + 2, 2u) & 0xFF) == 0)
        return false;
    if (k.r16(self + 2) == 2) return true;
    return (k.template call<0x525aa0>(buffer, length, k.r32(next), next, 2u) & 0xFF) != 0 &&
           (k.template call<0x525a60>(buffer, length, k.r32(next), next, 1u) & 0xFF) != 0 &&
           (k.template call<0x525b30>(buffer, length, k.r32(next), next, self + 2, 2u) & 0xFF) != 0 &&
           k.r16(self + 2) == 1;
}

// 0x535F00: an address reply record with an invalid address.
template <class S>
u32 F_535f00(Ctx<S>& k, u32 self) {
    k.template method<0x524e80>(self + 4);
    return self;
}

// 0x535F10: an address reply in either form: 9 bytes packed, 12 padded
// (its two trailing bytes must be there).
template <class S>
Al F_535f10(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    bool ok = read_version(k, self, buffer, length, start, next) &&
              (k.template method<0x524fa0>(self + 4, buffer, length, k.r32(next), next) & 0xFF) != 0;
    if (ok && k.r16(self + 2) == 1) ok = (k.template call<0x525a60>(buffer, length, k.r32(next), next, 2u) & 0xFF) != 0;
    return {static_cast<u8>(ok)};
}

// 0x5358C0: the record's address marked.
template <class S>
void F_5358c0(Ctx<S>& k, u32 self) {
    k.template method<0x524cf0>(self + 4);
}

// 0x5358F0: drains the service's socket, keeping the last reply of the
// server's own address and port; without a reply, the query is resent once
// the interval has run out, five times at most.
template <class S>
void F_5358f0(Ctx<S>& k, u32 self) {
    Locals align(k.c, k.c.esp & 4);
    SehFrame<S> seh(k, 0x593386);
    const u32 state = seh.frame.at(8);
    const u32 cookie = k.guard_load();
    Locals frame(k.c, 8 + nlr::kDatagramBytes + 12 + 4 + 100 + 4);
    const u32 sender = frame.at(0), buffer = frame.at(8), reply = frame.at(8 + nlr::kDatagramBytes),
              next = frame.at(20 + nlr::kDatagramBytes), text = frame.at(24 + nlr::kDatagramBytes),
              query = frame.at(124 + nlr::kDatagramBytes);
    if (k.r8(self + nlr::kAnswered) == 0) {
        k.template method<0x524e80>(sender);
        k.w32(state, 0);
        const u32 socket = k.r32(self + nlr::kAskSocket);
        bool more = true;
        for (u32 reads = 0; more && reads < nlr::kReadBound; ++reads) {
            const u32 n = k.virtual_call(socket, 5, sender, buffer, nlr::kDatagramBytes);
            k.template method<0x535f00>(reply);
            k.w32(state, 1);
            if (static_cast<i32>(n) > 0) {
                if ((k.template method<0x524f00>(sender, self + nlr::kAskServer) & 0xFF) != 0 &&
                    (k.template method<0x535f10>(reply, buffer, received_length(n), 0u, next) & 0xFF) != 0) {
                    k.w32(self + nlr::kSeen, k.r32(reply + 4));
                    k.w32(self + nlr::kSeen + 4, k.r32(reply + 8));
                    k.w8(self + nlr::kAnswered, 1);
                    k.template method<0x525000>(self + nlr::kSeen, text, 100u);
                    lib_log(k, nlr::kAddressFile, 0x5ED448u, 92u, nlr::kInfo, nlr::kRequestText, 0x5ED478u, text);
                }
            } else if (n != 0) {
                more = read_on(k, nlr::kAddressOutcomes, n, nlr::kAddressFile, 0x5ED448, 110);
            }
            k.template method<0x524cf0>(reply + 4);
            k.w32(state, 0);
        }
        k.w32(state, kNoSocket);
        k.template method<0x524cf0>(sender);
        if (k.r8(self + nlr::kAnswered) == 0) {
            k.c.ecx = self + nlr::kAskTimer;
            const double elapsed = k.template call_st0<0x565b50>();
            if (elapsed > static_cast<double>(k.rf(nlr::kResendInterval))) {
                const u32 tries = k.r8(self + nlr::kAskTries);
                k.w8(self + nlr::kAskTries, tries + 1);
                if (tries <= 4) {
                    lib_log(k, nlr::kAddressFile, 0x5ED448u, 122u, nlr::kInfo, nlr::kRequestText, 0x5ED420u, tries + 1, 5u);
                    k.template method<0x535e50>(query);
                    if ((k.template method<0x535e60>(query, buffer, nlr::kDatagramBytes, 0u, next) & 0xFF) == 0)
                        lib_assert(k, false, {nlr::kAddressFile, 0x5ED448, 125, nlr::kAssertChannel, 0x5ED400});
                    k.virtual_call(socket, 4, self + nlr::kAskServer, buffer, k.r32(next));
                    k.template method<0x565af0>(self + nlr::kAskTimer);
                }
            }
        }
    }
    k.guard_check(cookie);
}

// ---- Probe states -------------------------------------------------------------

struct ProbeStage {
    u32 value, to, function, resend_line, resend_format, write_line, give_line, give_format;
};

// A stage's resend step: after the interval, the stage's message again,
// five times; the sixth time-out gives the stage up.
template <class S, class GiveUp>
void resend_step(Ctx<S>& k, u32 self, const ProbeStage& s, GiveUp give_up) {
    const u32 cookie = k.guard_load();
    k.c.ecx = self + nlr::kTimer;
    const double elapsed = k.template call_st0<0x565b50>();
    if (elapsed > static_cast<double>(k.rf(nlr::kResendInterval))) {
        const u32 tries = k.r8(self + nlr::kTries);
        k.w8(self + nlr::kTries, tries + 1);
        if (tries <= 4) {
            k.template method<0x565af0>(self + nlr::kTimer);
            lib_log(k, nlr::kProbeFile, s.function, s.resend_line, nlr::kInfo, nlr::kRequestText, s.resend_format);
            send_stage(k, self, s.value, self + s.to, s.function, s.write_line);
        } else {
            lib_log(k, nlr::kProbeFile, s.function, s.give_line, nlr::kInfo, nlr::kRequestText, s.give_format);
            give_up();
        }
    }
    k.guard_check(cookie);
}

// 0x534C70: stage 1 (value 0 to the server); given up, the probe ends
// without a result.
template <class S>
void F_534c70(Ctx<S>& k, u32 self) {
    resend_step(k, self, {0, nlr::kServer, 0x5ECFEC, 196, 0x5ECFC0, 202, 207, 0x5ECFD0},
                [&] { k.w32(self + nlr::kState, nlr::kFinished); });
}

// 0x534DD0: stage 2 (value 3 to the server); given up, stage 3 begins.
template <class S>
void F_534dd0(Ctx<S>& k, u32 self) {
    resend_step(k, self, {3, nlr::kServer, 0x5ED03C, 220, 0x5ED07C, 226, 232, 0x5ED02C}, [&] {
        k.w8(self + nlr::kTries, 0);
        k.w32(self + nlr::kState, 3);
    });
}

// 0x534F40: stage 3 (value 2 to the second address); given up, result 3.
template <class S>
void F_534f40(Ctx<S>& k, u32 self) {
    resend_step(k, self, {2, nlr::kSecond, 0x5ED0A8, 246, 0x5ED0E8, 252, 258, 0x5ED08C}, [&] {
        k.w8(self + nlr::kDone, 1);
        k.w32(self + nlr::kResult, 3);
        k.w32(self + nlr::kState, nlr::kFinished);
    });
}

template <class S>
void probe_ends(Ctx<S>& k, u32 self, u32 result) {
    k.w8(self + nlr::kDone, 1);
    k.w32(self + nlr::kState, nlr::kFinished);
    k.w32(self + nlr::kResult, result);
}

// 0x5350B0: a type-21 reply. Stage 1 keeps both addresses and starts stage
// 2; in stage 2 only the second address's host from another port counts
// (result 1); in stage 3 the first address decides between 2 (the same as
// before) and 3.
template <class S>
void F_5350b0(Ctx<S>& k, u32 self, u32 sender, u32 header) {
    const u32 cookie = k.guard_load();
    switch (k.r32(self + nlr::kState)) {
    case 1:
        k.w32(self + nlr::kSecond, k.r32(header + 12));
        k.w32(self + nlr::kSecond + 4, k.r32(header + 16));
        k.w32(self + nlr::kReported, k.r32(header + 4));
        k.w32(self + nlr::kReported + 4, k.r32(header + 8));
        k.w32(self + nlr::kState, 2);
        k.w8(self + nlr::kTries, 0);
        lib_log(k, nlr::kProbeFile, 0x5ED160u, 281u, nlr::kInfo, nlr::kRequestText, 0x5ED0F8u);
        send_stage(k, self, 3, self + nlr::kServer, 0x5ED160, 288);
        break;
    case 2:
        if ((k.template method<0x524d40>(sender, self + nlr::kSecond) & 0xFF) != 0 &&
            (k.template method<0x524f30>(sender) & 0xFFFF) != (k.template method<0x524f30>(self + nlr::kSecond) & 0xFFFF)) {
            lib_log(k, nlr::kProbeFile, 0x5ED160u, 299u, nlr::kInfo, nlr::kRequestText, 0x5ED118u);
            probe_ends(k, self, 1);
        }
        break;
    case 3:
        if ((k.template method<0x524f00>(self + nlr::kReported, header + 4) & 0xFF) != 0) {
            lib_log(k, nlr::kProbeFile, 0x5ED160u, 311u, nlr::kInfo, nlr::kRequestText, 0x5ED1DCu);
            probe_ends(k, self, 2);
        } else {
            lib_log(k, nlr::kProbeFile, 0x5ED160u, 318u, nlr::kInfo, nlr::kRequestText, 0x5ED140u);
            probe_ends(k, self, 3);
        }
        break;
    default: break;
    }
    k.guard_check(cookie);
}

// ---- Request update and reply header ----------------------------------------

// 0x535CE0: a reply header with two invalid addresses.
template <class S>
u32 F_535ce0(Ctx<S>& k, u32 self) {
    SehFrame<S> seh(k, 0x59339B);
    k.template method<0x524e80>(self + 4);
    k.template method<0x524e80>(self + 12);
    return self;
}

// 0x535D30: a reply header in either form: 15 bytes packed, 18 padded.
template <class S>
Al F_535d30(Ctx<S>& k, u32 self, u32 buffer, u32 length, u32 start, u32 next) {
    bool ok = read_version(k, self, buffer, length, start, next) &&
              (k.template method<0x524fa0>(self + 4, buffer, length, k.r32(next), next) & 0xFF) != 0;
    if (ok && k.r16(self + 2) == 1) ok = (k.template call<0x525a60>(buffer, length, k.r32(next), next, 2u) & 0xFF) != 0;
    ok = ok && (k.template method<0x524fa0>(self + 12, buffer, length, k.r32(next), next) & 0xFF) != 0;
    return {static_cast<u8>(ok)};
}

// 0x56F200: the type byte in AL.
template <class S>
u32 F_56f200(Ctx<S>& k, u32 self) {
    return (k.c.eax & 0xFFFFFF00u) | k.r8(self);
}

// 0x535430: drains the probe's socket, handing each type-21 reply to the
// reply handler, then runs the resend step of the state reached.
template <class S>
void F_535430(Ctx<S>& k, u32 self) {
    Locals align(k.c, k.c.esp & 4);
    SehFrame<S> seh(k, 0x5932E1);
    const u32 state = seh.frame.at(8);
    const u32 cookie = k.guard_load();
    Locals frame(k.c, 8 + nlr::kDatagramBytes + 20 + 4);
    const u32 sender = frame.at(0), buffer = frame.at(8), header = frame.at(8 + nlr::kDatagramBytes),
              next = frame.at(28 + nlr::kDatagramBytes);
    k.template method<0x524e80>(sender);
    k.w32(state, 0);
    bool more = true;
    for (u32 reads = 0; more && reads < nlr::kReadBound; ++reads) {
        const u32 n = k.virtual_call(self + nlr::kSocket, 5, sender, buffer, nlr::kDatagramBytes);
        k.template method<0x535ce0>(header);
        k.w32(state, 1);
        if (static_cast<i32>(n) > 0) {
            if ((k.template method<0x535d30>(header, buffer, received_length(n), 0u, next) & 0xFF) != 0 &&
                (k.template method<0x56f200>(header) & 0xFF) == 21)
                k.template method<0x5350b0>(self, sender, header);
        } else if (n != 0) {
            more = read_on(k, nlr::kProbeOutcomes, n, nlr::kProbeFile, 0x5ED200, 161);
        }
        k.template method<0x524cf0>(header + 12);
        k.w32(state, 2);
        k.template method<0x524cf0>(header + 4);
        k.w32(state, 0);
    }
    switch (k.r32(self + nlr::kState)) {
    case 1: k.template method<0x534c70>(self); break;
    case 2: k.template method<0x534dd0>(self); break;
    case 3: k.template method<0x534f40>(self); break;
    default: break;
    }
    k.w32(state, kNoSocket);
    k.template method<0x524cf0>(sender);
    k.guard_check(cookie);
}

}  // namespace vlrx86::body
