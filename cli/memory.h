// Readies the C library's allocator for a run over a source of a given size,
// so that the arrays a large source needs take their pages cheaply.
#pragma once

#include <cstddef>

namespace fdkeeper {

// Tunes the allocator for a source of sourceSize bytes; a no-op where the C
// library offers no such tuning. Constant time; takes no memory it keeps.
void prepareMemory(std::size_t sourceSize);

}  // namespace fdkeeper
