// files/keep/new_output_posix.h: the rights of a new output on POSIX systems,
// read by nobody who could not read the file converted.
#ifndef FILES_KEEP_NEW_OUTPUT_POSIX_H_
#define FILES_KEEP_NEW_OUTPUT_POSIX_H_

#include "files/keep/kept_rights.h"

namespace files {

/// Gives the file open at \a fd, a new output in the folder \a directory,
/// files/keep/kept_rights.h's NewOutputRights for a converted file of rights
/// \a input: what any new file gets there (the folder's default ACL, else
/// 0666 less the umask), less read for every class of users of which not
/// every member could read the input; its permission bits, and its access
/// ACL where they cannot hold it. Returns 0, or the errno of a failed look,
/// fchmod or access ACL (EINVAL for a default ACL in a form not known).
int GiveNewOutputRights(int directory, const FileRights& input, int fd);

}  // namespace files

#endif  // FILES_KEEP_NEW_OUTPUT_POSIX_H_
