// Fuzzes the line reader on arbitrary file contents against the model of the
// line rules: the same lines in the same order, and the same end and failure.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/line_reader.h"
#include "fuzz/source_model.h"

namespace {

void require(bool condition, const char* what, std::size_t lineNumber) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken at line %zu: %s\n", lineNumber, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  // The reader opens a path: a memory file spares the disk.
  const int fd = memfd_create("fuzz_lines", 0);
  if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);

  fdkeeper::LineReader reader;
  require(fdkeeper::openLines(path.c_str(), reader), "opens", 0);
  fdkeeper::model::Reader model{source};
  std::string line;
  for (std::size_t n = 1;; ++n) {
    fdkeeper::readLine(reader, line);
    const std::string want = fdkeeper::model::next(model);
    require(line == want, "the line the rules give", n);
    require(reader.failed == model.failed, "failure after a too long line", n);
    if (!model.failed) require(reader.atEnd == model.atEnd, "end of input", n);
    if (model.atEnd || model.failed) {
      // Once done, a reader stays done.
      fdkeeper::readLine(reader, line);
      require(line.empty(), "nothing after the end", n + 1);
      break;
    }
  }
  require(fdkeeper::closeLines(reader), "closes without a read error", 0);
  close(fd);
  return 0;
}
