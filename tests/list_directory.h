// tests/list_directory.h: the names in a directory, for tests that check
// what a run left behind.
#ifndef TESTS_LIST_DIRECTORY_H_
#define TESTS_LIST_DIRECTORY_H_

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tests {

/// The names of the entries in \a path other than "." and "..", sorted;
/// none when it cannot be read.
inline std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string entry = e->d_name;
      if (entry != "." && entry != "..")
        names.push_back(entry);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace tests

#endif  // TESTS_LIST_DIRECTORY_H_
