// app/base/wildcard.h: the expansion of wildcard patterns on a command line
// that the program splits itself (Windows), where no shell expands them.
#ifndef APP_BASE_WILDCARD_H_
#define APP_BASE_WILDCARD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/command_line.h"

namespace app::base {

/// What the expansion needs from the system: Windows has one
/// (SystemFileNames), the tests have their own.
class FileNames {
 public:
  virtual ~FileNames() = default;

  /// The whole names (never 8.3 short names) of the files in the folder
  /// \a folder names: "" for the current folder, "C:" for the current folder
  /// of drive C, otherwise a path ending in "\" or "/". Folders and hidden
  /// or system files are left out. Empty when the folder cannot be listed.
  virtual std::vector<std::u16string> Files(
      const std::string& folder) const = 0;

  /// 0 when \a a and \a b name the same file as far as letter case goes
  /// (the system compares file names without regard to case), otherwise
  /// less than or greater than 0.
  virtual int Compare(std::u16string_view a, std::u16string_view b) const = 0;

  /// Less than, equal to or greater than 0 as \a a is listed before, with
  /// or after \a b: the order in which the user sees the names.
  virtual int Order(const std::u16string& a, const std::u16string& b) const = 0;
};

/// An argument to expand, cut before its last part.
struct WildcardArgument {
  std::string folder;   // kept byte for byte; may be ""
  std::string pattern;  // holds "*" or "?", and no "\" or "/"
};

/// The folder part and the pattern of \a item, when it is to be expanded:
/// it does not begin with "-" and holds "*" or "?" outside double quotes
/// (the "?" of a leading "\\?\" is none). The pattern is its last part,
/// after its last "\" or "/", or after "X:" when it has neither. Nothing
/// when it stays as written: no wildcard, or a "*" or "?" in the folder
/// part or inside double quotes (no file name holds one).
std::optional<WildcardArgument> SplitWildcard(const CommandLineItem& item);

/// True when \a pattern matches all of \a name: "*" matches any run of
/// characters, none included, "?" exactly one (a surrogate pair is one
/// character); any other unit matches the units that \a names compares
/// equal to it.
bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name,
                     const FileNames& names);

/// The arguments after splitting, each one to expand (see SplitWildcard)
/// replaced by its matches among FileNames::Files of its folder part, in
/// the order of FileNames::Order (names equal in it in the order of their
/// units). A match is the folder part followed by the name, or ".\" and the
/// name when there is no folder part and the name begins with "-", so that
/// it is not taken for an option. An argument that matches nothing stays as
/// written.
std::vector<std::string> ExpandWildcards(std::vector<CommandLineItem> items,
                                         const FileNames& names);

#ifdef _WIN32
/// The file names of Windows: folders listed by FindFirstFileExW, names
/// compared by CompareStringOrdinal ignoring case, and put in the order
/// Explorer shows them by name (StrCmpLogicalW: case ignored, digits
/// compared as numbers, letters in the order of the user's language).
const FileNames& SystemFileNames();
#endif

}  // namespace app::base

#endif  // APP_BASE_WILDCARD_H_
