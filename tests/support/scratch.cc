#include "tests/support/scratch.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fdkeeper::testing_support {

namespace fs = std::filesystem;

namespace {

fs::path scratchParent() {
  const char* chosen = std::getenv("TEST_TMPDIR");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  std::error_code error;
  const fs::path system = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : system;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  const fs::path parent = scratchParent();
  fs::create_directories(parent);
  // mkdtemp fills in the Xs where they stand.
  std::string name = (parent / "fdkeeper_XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder under " +
                             parent.string());
  }
  path_ = name;
}

ScratchFolder::~ScratchFolder() {
  // A test may take the write bit from a folder, or every bit from a file;
  // give them back so that everything can be removed.
  // Links are left alone: what they lead to may lie outside the folder.
  std::error_code error, ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto entry = fs::recursive_directory_iterator(path_, error);
       !error && entry != fs::recursive_directory_iterator();
       entry.increment(error)) {
    if (entry->is_symlink(ignored)) continue;
    fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  }
  fs::remove_all(path_, ignored);
}

}  // namespace fdkeeper::testing_support
