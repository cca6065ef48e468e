// files/save/temporary_file_posix.h: the temporary file of a save on POSIX:
// unnamed where the system offers it, else named, and removed by an
// interrupt as long as it is no output.
#ifndef FILES_SAVE_TEMPORARY_FILE_POSIX_H_
#define FILES_SAVE_TEMPORARY_FILE_POSIX_H_

#include <sys/types.h>

#include <atomic>
#include <string>
#include <string_view>

namespace files {

/// A live temporary file as RemoveTemporaryFiles sees it. A signal handler
/// may read it at any moment: `directory` and `name` are set before the
/// file gets a name and keep their place (the directory stays open while
/// the file lives); `named` says whether a file exists under the name.
struct LiveFile {
  int directory = -1;
  const char* name = nullptr;
  std::atomic<bool> named{false};
  std::atomic<bool> abandoned{false};
};

/// The temporary file, made in a directory whose descriptor stays open
/// while it lives. Removed unless it became the output. Every function
/// returns 0 or the errno of the failure (ECANCELED once
/// RemoveTemporaryFiles has removed the file).
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  /// Makes an unnamed file in \a directory, which gets the mode of any new
  /// file there (0666 less the umask, or the folder's default ACL).
  /// EOPNOTSUPP where the file system has none, or where /proc, through
  /// which it is linked, is missing.
  int CreateUnnamed(int directory);
  /// Makes a file ".mrj" and six letters or digits in \a directory, the
  /// running user's and 0600.
  int CreateNamed(int directory);

  /// Writes all of \a data; EIO for a write that wrote nothing. Every few
  /// MiB the kernel is asked to start writing back (a hint: its failure is
  /// no failure of the write).
  int Write(std::string_view data);

  int fd() const { return fd_; }
  bool unnamed() const { return !proc_path_.empty(); }

  /// Links an unnamed file into the directory under a short name of its
  /// own; a named file has one already.
  int Name();
  /// Renames the named file over \a target in its directory; on success it
  /// is no longer a temporary file.
  int RenameOver(const std::string& target);
  /// Puts the file under \a target in its directory where nothing is there
  /// (EEXIST otherwise): an unnamed file is linked there, without a
  /// temporary name; a named one is renamed there.
  int LinkAs(const std::string& target);

 private:
  int Register(int directory);

  int fd_ = -1;
  std::string name_;       // the short name, its letters filled in on use
  std::string proc_path_;  // of an unnamed file: its descriptor in /proc
  off_t written_ = 0;
  off_t hinted_ = 0;  // where the last write-back hint ended
  LiveFile live_;
  int slot_ = -1;
};

}  // namespace files

#endif  // FILES_SAVE_TEMPORARY_FILE_POSIX_H_
