// files/access_list_posix.h: an access list in the kernel's form, the raw
// value of the system.posix_acl_access and system.posix_acl_default
// attributes.
#ifndef FILES_ACCESS_LIST_POSIX_H_
#define FILES_ACCESS_LIST_POSIX_H_

#include <string>

#include "files/kept_rights.h"

namespace files {

/// Sets \a list to the entries of \a raw. Returns false when \a raw is not
/// an access list in the kernel's form or lacks user::, group:: or other::
/// once each, or has named entries without mask::.
bool ParseAccessList(const std::string& raw, AccessList* list);

/// \a list in the kernel's form, its entries sorted as the kernel wants.
std::string FormatAccessList(AccessList list);

}  // namespace files

#endif  // FILES_ACCESS_LIST_POSIX_H_
