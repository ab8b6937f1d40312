// The reader's growable byte block: every block it grows (file bytes, inflated streams, packed object
// data) is written whole right after, so new bytes are left unset.
#pragma once

#include <cstdint>

#include "platform/system/unset_vector.h"

namespace zentu::xfile {

using ByteBuffer = UnsetVector<uint8_t>;

}  // namespace zentu::xfile
