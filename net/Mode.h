#pragma once

namespace Net {

// Whether metadata loads and component updates may use the network.
enum class Mode { Offline = 0, Online = 1 };

}  // namespace Net
