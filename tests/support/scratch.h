// A folder of its own for the files one test writes: made fresh by mkdtemp
// under TEST_TMPDIR, or the system's temporary folder when that is unset, and
// removed with everything in it when the test is done, so that runs of the
// tests from several build folders at once never meet in a shared path.
#pragma once

#include <filesystem>

namespace fdkeeper::testing_support {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace fdkeeper::testing_support
