// files/keep/kept_rights.h: who may do what with a saved file, worked out on
// access lists alone: the rights a replaced output passes on when the new
// file cannot keep its owner or group, and the rights of a new output,
// which is read by nobody who could not read its input.
#ifndef FILES_KEEP_KEPT_RIGHTS_H_
#define FILES_KEEP_KEPT_RIGHTS_H_

#include <cstdint>
#include <vector>

namespace files {

/// The kinds of entry of an access list, numbered as the kernel numbers
/// them (and sorts them).
enum AccessTag : uint16_t {
  kOwnerEntry = 0x01,       // user::
  kUserEntry = 0x02,        // user:ID:
  kGroupEntry = 0x04,       // group::, the owning group
  kNamedGroupEntry = 0x08,  // group:ID:
  kMaskEntry = 0x10,        // mask::
  kOtherEntry = 0x20,       // other::
};

/// The rights of an entry: read, write and execute.
constexpr uint16_t kReadRight = 4;
constexpr uint16_t kWriteRight = 2;
constexpr uint16_t kExecuteRight = 1;

/// The id of an entry that names nobody.
constexpr uint32_t kNoId = 0xffffffff;

struct AccessEntry {
  uint16_t tag;
  uint16_t rights;
  uint32_t id;
  bool operator==(const AccessEntry&) const = default;
};

/// A file's access list: user::, group:: and other::, and where it names
/// users or groups, their entries and mask::. Permission bits alone are the
/// list of their three entries.
using AccessList = std::vector<AccessEntry>;

/// The list of the permission bits \a mode (its 0777 part).
AccessList ListOfMode(uint32_t mode);

/// The permission bits a file with \a list shows: user::, mask:: (group::
/// where there is no mask) and other::.
uint32_t ModeOfList(const AccessList& list);

/// True when \a list names a user or a group, so that permission bits
/// alone cannot hold it.
bool NamesAnyone(const AccessList& list);

/// A file's owner, group and access list.
struct FileRights {
  uint32_t owner = 0;
  uint32_t group = 0;
  AccessList list;
};

/// What a new file in the place of an old one could keep.
struct Kept {
  bool owner;
  bool group;
  /// The file system keeps access lists.
  bool lists;
};

/// The access list of a new file in the place of \a old (owner, group and
/// a well-formed list, one without names where the file system keeps no
/// lists), so that no user may do with it what they could not do with
/// \a old; the user who saves it, its owner when the old owner cannot be
/// kept, aside. Where the group is lost, its members keep their rights
/// through group:OLD and the new group gets no more than other:: and any
/// entry of the group class had; where the owner is lost, the old owner
/// keeps its rights through user:OLD. Without lists, the group and others
/// get only what the old group, others and (where the owner is lost) the
/// old owner all had. Entries are sorted as the kernel sorts them.
AccessList KeptRights(const FileRights& old, Kept kept);

/// What a file created with mode 0666 gets in a folder with the default
/// ACL \a folder_default (empty: none), or with the umask \a umask.
AccessList FreshRights(const AccessList& folder_default, uint32_t umask);

/// The access list of a new output: \a fresh (FreshRights) with read taken
/// from every class of users of which not every member could read \a input,
/// the file converted. The output belongs to \a saver, the user saving it,
/// and has group \a output_group.
AccessList NewOutputRights(const FileRights& input, const AccessList& fresh,
                           uint32_t saver, uint32_t output_group);

}  // namespace files

#endif  // FILES_KEEP_KEPT_RIGHTS_H_
