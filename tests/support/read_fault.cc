// A source whose reads fail part-way, for the fault tests. Linked into a copy
// of fdkeeper with -Wl,--wrap=fopen: when READ_FAULT_PATH names the path being
// opened, the stream gives the first READ_FAULT_AFTER bytes of that file and
// then fails every read with EIO, as a disk that breaks mid-file would. Any
// other path opens as usual.
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name --wrap gives fopen.
extern "C" std::FILE* __real_fopen(const char* path, const char* mode);

namespace {

struct FailingSource {
  std::FILE* file;
  std::size_t left;  // bytes still given before reads fail
};

ssize_t readSource(void* cookie, char* buffer, std::size_t size) {
  auto* source = static_cast<FailingSource*>(cookie);
  if (source->left == 0) {
    errno = EIO;
    return -1;
  }
  const std::size_t got =
      std::fread(buffer, 1, std::min(size, source->left), source->file);
  source->left -= got;
  return static_cast<ssize_t>(got);
}

int closeSource(void* cookie) {
  auto* source = static_cast<FailingSource*>(cookie);
  const int status = std::fclose(source->file);
  delete source;
  return status;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name --wrap calls.
extern "C" std::FILE* __wrap_fopen(const char* path, const char* mode) {
  const char* failing = std::getenv("READ_FAULT_PATH");
  const char* after = std::getenv("READ_FAULT_AFTER");
  if (failing == nullptr || after == nullptr ||
      std::strcmp(path, failing) != 0) {
    return __real_fopen(path, mode);
  }
  std::FILE* file = __real_fopen(path, mode);
  if (file == nullptr) return nullptr;
  auto* source = new FailingSource{file, std::strtoull(after, nullptr, 10)};
  std::FILE* stream =
      fopencookie(source, mode, {readSource, nullptr, nullptr, closeSource});
  if (stream == nullptr) closeSource(source);
  return stream;
}
