// The two-copy race with the LAN transport's handlers and frames, and the
// lobby records' handlers they reach, run as the network set's translations
// inside each copy's native session: the guest
// joins, the host messages converge, the race is begun and armed on both,
// 300 steps exchange race states, record 29 ranks the finisher and the
// silent guest is removed after 240 racing ticks; no fault on either side.
#include <gtest/gtest.h>

#include "copies_rig.h"

namespace {

TEST(LanTransportCopies, TwoCopiesRaceOverTheTranslatedHandlersAndFrames) {
    lan_test::VlanDir dir;
    lan_test::run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000,
                             {"VLR_NET_TR=515700,4f5910,4f6020,4f5970,4f59f0,515c30,516c10,516cf0,516ac0,5163c0,"
                              "5165f0,515800,4f51e0,5152b0,515300,515350,5153e0,515410,515440,5155a0,515660,"
                              "5156a0,515780,5157b0,515b60,516460,516500,516850,516a10,516b10"});
}

}  // namespace
