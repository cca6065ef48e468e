// files/input/file_identity.cc: the error of an output taken already.
#include "files/input/file_identity.h"

#include <string>

#include "files/system_error.h"

namespace files {

void ThrowExistsError(const std::string& path) {
  ThrowCreateError(path, kFileExists);
}

}  // namespace files
