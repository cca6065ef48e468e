// files/keep/access_list_posix.h: an access list in the kernel's form, the
// raw value of the system.posix_acl_access and system.posix_acl_default
// attributes.
#ifndef FILES_KEEP_ACCESS_LIST_POSIX_H_
#define FILES_KEEP_ACCESS_LIST_POSIX_H_

#include <string>

#include "files/keep/kept_rights.h"

namespace files {

/// Sets \a list to the entries of \a raw. Returns false when \a raw is not
/// an access list in the kernel's form or lacks user::, group:: or other::
/// once each, or has named entries without mask::.
bool ParseAccessList(const std::string& raw, AccessList* list);

/// \a list in the kernel's form, its entries sorted as the kernel wants.
std::string FormatAccessList(AccessList list);

/// Sets \a list to the access list kept in attribute \a key
/// (system.posix_acl_access or system.posix_acl_default) of the file open
/// at \a fd; one opened with O_PATH is read through /proc. Returns 0,
/// ENODATA where it has none, ENOTSUP where its file system keeps none,
/// EINVAL for one in a form not known, or the errno of the read.
int ReadAccessList(int fd, const char* key, AccessList* list);

}  // namespace files

#endif  // FILES_KEEP_ACCESS_LIST_POSIX_H_
