// The network set's cases of the library's base layer and server requests,
// run over the bulk set's copies of the same routines. Each wrapper file
// includes one network test file with its fixture replaced by this one: the
// bulk set runs what it holds, the network set behind it (the module's
// `next`) what only the network set holds, and the cases' stand-ins answer
// the rest, as in the network set's own run.
#pragma once

#include "../network/network_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {

class BulkOverNetworkTest : public NetworkTest {
protected:
    // The bulk set with the network set chained behind it, over the bulk
    // set's second list, the test objects' slots and the network set's lines
    // for what only it holds (`pops_with_output`).
    BulkOverNetworkTest() : NetworkTest(NetSet::bulk) {}
    // A network case that names its set itself runs over that set.
    explicit BulkOverNetworkTest(NetSet set) : NetworkTest(set) {}
};

}  // namespace velora::test
