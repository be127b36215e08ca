#include "cli/memory.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#endif

namespace fdkeeper {

#if defined(__GLIBC__) && defined(__linux__)

namespace {

// From this size on, a source's arrays span many huge pages (2 MB): below
// it, a huge page zeroed whole would cost more than the small pages it
// saves.
constexpr std::size_t kHugeFrom = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// glibc's largest mapping threshold.
constexpr std::size_t kHeapBlockMax = std::size_t{32} << 20;

// A large source: every block comes from one heap, grown at once by room for
// the whole run and marked for huge pages. A fresh page costs a fault, and
// a fault costs far more on a virtual machine than on bare metal (12 us a
// page here): a heap of huge pages takes one fault for 512 of them
// (mined-1000000: 7,655 page faults, 0.21 s; 500 to 900 and 0.13 s so; bench
// family: throughput, plain / cat). Nothing is given back to the system
// before the end, which would take the mark with it.
void prepareHugeHeap(std::size_t sourceSize) {
  const std::size_t room =
      std::min<std::size_t>(3 * sourceSize + (std::size_t{16} << 20),
                            std::numeric_limits<int>::max() / 2);
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlockMax)) == 0 ||
      mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max()) == 0 ||
      mallopt(M_TOP_PAD, static_cast<int>(room)) == 0) {
    return;
  }
  // A block the heap cannot hold grows it by the block and the room.
  auto* block = static_cast<char*>(std::malloc(std::size_t{1} << 20));
  if (block == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (at + kHugePage - 1) & ~(kHugePage - 1);
  const auto last = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // A kernel without huge pages refuses; the heap serves as it is.
  if (last != static_cast<std::uintptr_t>(-1) && last > first) {
    madvise(block + (first - at), last - first, MADV_HUGEPAGE);
  }
  std::free(block);
}

}  // namespace

void prepareMemory(std::size_t sourceSize) {
  if (sourceSize >= kHugeFrom) {
    prepareHugeHeap(sourceSize);
    return;
  }
  // The C library maps each large block afresh and unmaps it when freed,
  // taking its pages away, until a freed block shows that blocks of that
  // size come and go; then it serves them from its heap, whose freed pages
  // it hands out again (the mapping threshold follows the largest block
  // freed, up to 32 MB). One block of the source's size, taken and freed at
  // once and its pages never touched, sets that at the start, so that the
  // arrays reading makes and frees (the interning table as it grows, the
  // sort's) leave their pages to those that follow (mined-100000: 1,455
  // page faults against 1,202; bench family: throughput, plain / cat).
  void* block = std::malloc(sourceSize + 1);
  // A volatile store keeps the block from being left out.
  if (block != nullptr) *static_cast<volatile char*>(block) = 0;
  std::free(block);
}

#else

// Other C libraries, the page's among them, would only keep the block.
void prepareMemory(std::size_t) {}

#endif

}  // namespace fdkeeper
