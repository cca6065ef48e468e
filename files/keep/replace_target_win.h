// files/keep/replace_target_win.h: what a save on Windows keeps of the
// output it replaces: the file that symbolic links at the output lead to,
// the owner's protection of it, and what its owner set on it (the security
// descriptor, attributes and creation time).
#ifndef FILES_KEEP_REPLACE_TARGET_WIN_H_
#define FILES_KEEP_REPLACE_TARGET_WIN_H_

#include <string>

#include "files/system_error.h"

namespace files {

class SaveFaults;

/// Sets \a file to the file that a save to \a path writes: \a path itself,
/// or, when \a path is a symbolic link, its final target, followed through
/// every link (a relative link is read from the link's own directory). A
/// dangling link gives its missing target, which the save then creates.
/// Returns 0, or the system's code when the links cannot be followed to
/// their end (a loop of links); \a file is then \a path.
SystemError ResolveOutputPath(const std::string& path, std::string* file);

/// Returns 0 when the save may put a new file in the place of \a file:
/// it does not exist, or it has no read-only attribute and ProbeWritable
/// allows it. Otherwise ERROR_ACCESS_DENIED, which an in-place write would
/// meet.
SystemError CheckReplaceable(const std::string& file);

/// What ProbeWritable asks of the file: to write its data and to read its
/// security descriptor, which the save passes on (FILE_WRITE_DATA,
/// READ_CONTROL).
extern const unsigned long kProbeAccess;

/// Opens \a file with kProbeAccess, sharing it in every way, and closes it
/// again: ERROR_ACCESS_DENIED when that is refused (the read-only attribute,
/// or an access list that denies the user writing the file or reading its
/// permissions). 0 otherwise: the file
/// is writable, missing (a new output), a folder (left to the rename to
/// refuse), held open by another program (left to the rename to wait for),
/// or unreachable for a reason the save itself meets and reports.
SystemError ProbeWritable(const std::string& file);

/// Gives the temporary file \a temporary (a HANDLE opened with WRITE_DAC
/// and FILE_WRITE_ATTRIBUTES, and WRITE_OWNER when \a may_set_owner) what
/// the existing \a file carries: its access list (its permissions); with
/// \a may_set_owner, its owner and group where the system allows them
/// (the owner must be the user running the program, or a group the user
/// may make the owner of files, such as Administrators; no privilege is
/// enabled for it), else its group alone where allowed, else the owner and
/// group any new file of the user gets; its hidden, system and archive
/// attributes; and its creation time. Nothing when \a file does not exist.
/// A security descriptor that cannot be read is passed over only where
/// PassesOverSecurity says the file system keeps none. Returns 0, or the
/// system's code when the security descriptor cannot be read or set or the
/// attributes cannot be set. \a faults, when given, is asked before the
/// read (SaveStep::kReadSecurity), for tests.
SystemError PassOnAttributes(const std::string& file, void* temporary,
                             bool may_set_owner, SaveFaults* faults);

/// True when a failed read of a file's security descriptor (\a read_error)
/// means there is none to pass on: the file system does not offer them
/// (ERROR_NOT_SUPPORTED), or its volume keeps no access lists (\a
/// volume_flags, from GetVolumeInformationW, known and without
/// FILE_PERSISTENT_ACLS). Any other failure refuses the save.
bool PassesOverSecurity(SystemError read_error, bool volume_known,
                        unsigned long volume_flags);

}  // namespace files

#endif  // FILES_KEEP_REPLACE_TARGET_WIN_H_
