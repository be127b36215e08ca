// The tool's operator new: a large block is asked of the system aligned to
// 2 MB and marked as memory that the kernel may back with huge pages, so
// that its first touch costs a fault every 2 MB instead of every 4 KB.
// Faults were the largest single cost of a plain run on a large source,
// about 7 us each on the bench machine (mined-1000000: 13,851 faults, 1,775
// with huge pages; bench family: throughput, plain / cat). Elsewhere
// (WebAssembly, other systems) a block is plain malloc memory: the same
// program, with its faults. Only the fdkeeper executable links this file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>
#define FDKEEPER_LARGE_PAGES 1
#endif

namespace {

// Blocks from this size on: below it, the heap reuses freed memory, whose
// pages are taken already.
constexpr std::size_t kLarge = std::size_t{1} << 20;

#ifdef FDKEEPER_LARGE_PAGES
// Blocks of kLarge and more come each from a mapping of its own, never from
// the heap, whose pages a small block may have taken at 4 KB already. Set
// before the first block, by the constructor of a static object.
struct MapLargeBlocks {
  MapLargeBlocks() { mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLarge)); }
};
const MapLargeBlocks mapLargeBlocks;
#endif

void* allocate(std::size_t size) {
#ifdef FDKEEPER_LARGE_PAGES
  if (size >= kLarge) {
    // Aligned to 2 MB, so that every whole 2 MB of the block can be one
    // huge page; the tail short of 2 MB stays in small pages, so that a
    // block takes no more memory than it touches.
    constexpr std::size_t kHuge = std::size_t{1} << 21;
    void* block = nullptr;
    if (posix_memalign(&block, kHuge, size) != 0) throw std::bad_alloc();
    madvise(block, size & ~(kHuge - 1), MADV_HUGEPAGE);
    return block;
  }
#endif
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
