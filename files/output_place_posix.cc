// files/output_place_posix.cc: following the links at an output.
#include "files/output_place_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>

namespace files {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The text of link \a name in \a directory; false with errno set.
bool ReadLink(int directory, const std::string& name, off_t size,
              std::string* text) {
  text->assign(static_cast<size_t>(size) + 1, '\0');
  for (;;) {
    const ssize_t n =
        readlinkat(directory, name.c_str(), text->data(), text->size());
    if (n < 0)
      return false;
    if (static_cast<size_t>(n) < text->size()) {
      text->resize(static_cast<size_t>(n));
      return true;
    }
    text->resize(text->size() * 2);  // the link grew since it was looked at
  }
}

// Puts the parts of \a text, split at slashes, before \a parts.
void PrependParts(const std::string& text, std::deque<std::string>* parts) {
  size_t end = text.size();
  while (end > 0) {
    const size_t slash = text.rfind('/', end - 1);
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    parts->push_front(text.substr(start, end - start));
    if (slash == std::string::npos)
      break;
    end = slash;
  }
}

}  // namespace

bool MayFollowLink(const struct stat& directory, uid_t link_owner) {
  if ((directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
    return true;
  return link_owner == geteuid() || link_owner == directory.st_uid;
}

int OpenOutputPlace(const std::string& path, OutputPlace* place) {
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : path.substr(0, slash + 1);
  Descriptor directory(open(folder.c_str(), kWalkFlags));
  if (!directory.valid())
    return errno;
  std::deque<std::string> parts = {
      slash == std::string::npos ? path : path.substr(slash + 1)};
  int links = 0;
  std::string name;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    if (part.empty() || part == ".") {
      if (parts.empty())
        return EISDIR;
      continue;
    }
    struct stat st;
    if (fstatat(directory.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT && parts.empty()) {
        name = std::move(part);  // a new file
        break;
      }
      return errno;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat folder_status;
      if (++links > kMaxLinks)
        return ELOOP;
      if (fstat(directory.get(), &folder_status) != 0)
        return errno;
      if (!MayFollowLink(folder_status, st.st_uid))
        return EACCES;
      std::string text;
      if (!ReadLink(directory.get(), part, st.st_size, &text))
        return errno;
      if (text.empty())
        return ENOENT;
      PrependParts(text, &parts);
      if (text[0] == '/') {
        directory.Reset(open("/", kWalkFlags));
        if (!directory.valid())
          return errno;
      }
      continue;
    }
    if (parts.empty()) {
      name = std::move(part);
      break;
    }
    // O_NOFOLLOW: a part that became a link since it was looked at fails.
    Descriptor next(
        openat(directory.get(), part.c_str(), kWalkFlags | O_NOFOLLOW));
    if (!next.valid())
      return errno;
    directory = std::move(next);
  }
  // Opened for reading, the directory can be flushed after the rename.
  place->directory.Reset(
      openat(directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  place->flushable = place->directory.valid();
  if (!place->flushable) {
    if (errno != EACCES)
      return errno;
    place->directory = std::move(directory);
  }
  place->name = std::move(name);
  return 0;
}

}  // namespace files
