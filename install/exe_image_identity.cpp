// The identity of the one supported build of the game executable: its 38
// verified ranges with their SHA-256 digests, the SHA-256 of the packed file
// and the packed file's FNV-1a-64 (kept by the unpacker). These values come
// from a verified copy of that build, which this tree does not have, so the
// table ships unfilled: verification refuses every image with a message
// saying so, while caches this program wrote under the same table still load.
#include "install/exe_image.h"
#include "install/pecompact.h"

namespace velora::platform {

const ExeIdentity& supported_exe_identity() {
    static const ExeIdentity identity = [] {
        ExeIdentity id;
        // id.ranges: the 38 ranges in ascending address order, each
        // {address, length, digest}; none known here.
        // id.packed_sha256: the whole packed file's SHA-256; not known here.
        id.packed_fnv1a64 = velora_pecompact::supported_fnv1a64();
        return id;
    }();
    return identity;
}

}  // namespace velora::platform
