// files/input/link_walk_posix.cc: following links one part at a time.
#include "files/input/link_walk_posix.h"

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

// Walks \a parts from \a directory, following every link on the way as
// MayFollowLink allows, up to kMaxLinks. With \a name, the last part is a
// name in the folder reached, set there (a missing one too: a new file);
// without, every part is a folder and \a directory ends in the last.
// Returns 0 or the errno that stops it.
int Walk(std::deque<std::string> parts, Descriptor* directory,
         std::string* name) {
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last_name = parts.empty() && name != nullptr;
    if (part.empty() || part == ".") {
      if (last_name)
        return EISDIR;
      continue;
    }
    struct stat st;
    if (fstatat(directory->get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) !=
        0) {
      if (errno == ENOENT && last_name) {
        *name = std::move(part);  // a new file
        return 0;
      }
      return errno;
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat folder_status;
      if (++links > kMaxLinks)
        return ELOOP;
      if (fstat(directory->get(), &folder_status) != 0)
        return errno;
      if (!MayFollowLink(folder_status, st.st_uid))
        return EACCES;
      std::string text;
      if (!ReadLink(directory->get(), part, st.st_size, &text))
        return errno;
      if (text.empty())
        return ENOENT;
      PrependParts(text, &parts);
      if (text[0] == '/') {
        directory->Reset(open("/", kWalkFlags));
        if (!directory->valid())
          return errno;
      }
      continue;
    }
    if (last_name) {
      *name = std::move(part);
      return 0;
    }
    if (!S_ISDIR(st.st_mode))
      return ENOTDIR;
    // O_NOFOLLOW: a part that became a link since it was looked at fails.
    Descriptor next(
        openat(directory->get(), part.c_str(), kWalkFlags | O_NOFOLLOW));
    if (!next.valid())
      return errno;
    *directory = std::move(next);
  }
  return name != nullptr ? EISDIR : 0;
}

}  // namespace

bool MayFollowLink(const struct stat& directory, uid_t link_owner) {
  if ((directory.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
    return true;
  return link_owner == geteuid() || link_owner == directory.st_uid;
}

int ReachFolder(const std::string& path, Descriptor* folder) {
  Descriptor directory(
      open(!path.empty() && path[0] == '/' ? "/" : ".", kWalkFlags));
  if (!directory.valid())
    return errno;
  std::deque<std::string> parts;
  PrependParts(path, &parts);
  const int error = Walk(std::move(parts), &directory, nullptr);
  if (error == 0)
    *folder = std::move(directory);
  return error;
}

int FollowName(int folder, const std::string& name, Descriptor* directory,
               std::string* final_name) {
  Descriptor walked(fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!walked.valid())
    return errno;
  std::string last;
  const int error = Walk({name}, &walked, &last);
  if (error != 0)
    return error;
  *directory = std::move(walked);
  *final_name = std::move(last);
  return 0;
}

}  // namespace files
