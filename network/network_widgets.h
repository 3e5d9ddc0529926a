// The network screens' widgets as the frontend state holds them.
// Declaration; the network play fills it in.
#pragma once

namespace velora::platform {

struct NetworkWidgets {};

}  // namespace velora::platform
