// files/keep/replace_target_win.cc: the output a save replaces, on Windows.
#include <windows.h>
// After windows.h, which these need.
#include <aclapi.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/utf.h"
#include "files/keep/replace_target_win.h"
#include "files/save/save_steps.h"
#include "files/system_path_win.h"
#include "files/system_win.h"

namespace files {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 63;

// The head of a symbolic link's reparse data, as the system hands it out;
// the names follow it in UTF-16.
struct SymbolicLinkData {
  ULONG tag;
  USHORT data_length;
  USHORT reserved;
  USHORT substitute_offset;
  USHORT substitute_length;
  USHORT print_offset;
  USHORT print_length;
  ULONG flags;
};
constexpr ULONG kRelativeLink = 1;  // SYMLINK_FLAG_RELATIVE

// Sets \a target to what the symbolic link at \a link names, and \a relative
// to whether it is read from the link's directory. False when \a link is no
// symbolic link (another kind of reparse point) or cannot be read.
bool ReadSymbolicLink(const std::u16string& link, std::string* target,
                      bool* relative) {
  HANDLE handle = CreateFileW(
      Wide(link), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  std::vector<char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  const bool read =
      DeviceIoControl(handle, FSCTL_GET_REPARSE_POINT, nullptr, 0,
                      buffer.data(), static_cast<DWORD>(buffer.size()), &size,
                      nullptr) != 0;
  CloseHandle(handle);
  SymbolicLinkData head;
  if (!read || size < sizeof head) {
    return false;
  }
  std::memcpy(&head, buffer.data(), sizeof head);
  const size_t start = sizeof head + head.substitute_offset;
  if (head.tag != IO_REPARSE_TAG_SYMLINK || head.substitute_length == 0 ||
      start + head.substitute_length > size) {
    return false;
  }
  std::u16string name(head.substitute_length / 2, u'\0');
  std::memcpy(name.data(), buffer.data() + start, name.size() * 2);
  // An absolute link names the file in the system's own form, "\??\C:\...".
  if (name.rfind(u"\\??\\", 0) == 0) {
    name[1] = u'\\';
  }
  *target = common::Utf16ToUtf8(name);
  *relative = (head.flags & kRelativeLink) != 0;
  return true;
}

// The root of the volume \a path lies on, as GetVolumeInformationW takes
// it; empty when the system cannot tell.
std::u16string VolumeRoot(const std::u16string& path) {
  std::u16string root(path.size() + MAX_PATH, u'\0');
  if (!GetVolumePathNameW(Wide(path), reinterpret_cast<wchar_t*>(root.data()),
                          static_cast<DWORD>(root.size()))) {
    return std::u16string();
  }
  root.resize(std::char_traits<char16_t>::length(root.c_str()));
  return root;
}

}  // namespace

SystemError ResolveOutputPath(const std::string& path, std::string* file) {
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    const std::u16string wide = SystemPath(current);
    const DWORD attributes = GetFileAttributesW(Wide(wide));
    std::string target;
    bool relative = false;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !ReadSymbolicLink(wide, &target, &relative)) {
      *file = std::move(current);
      return 0;
    }
    current = relative ? DirectoryOf(current) + target : target;
  }
  *file = path;
  return ERROR_CANT_RESOLVE_FILENAME;
}

SystemError CheckReplaceable(const std::string& file) {
  const DWORD attributes = GetFileAttributesW(Wide(SystemPath(file)));
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  return ProbeWritable(file);
}

const unsigned long kProbeAccess = FILE_WRITE_DATA | READ_CONTROL;

SystemError ProbeWritable(const std::string& file) {
  Handle probe(
      CreateFileW(Wide(SystemPath(file)), kProbeAccess,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr));
  if (probe.valid()) {
    return 0;
  }
  if (GetLastError() != ERROR_ACCESS_DENIED) {
    return 0;
  }
  // A folder refuses to be opened as a file in the same words.
  const DWORD attributes = GetFileAttributesW(Wide(SystemPath(file)));
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return ERROR_ACCESS_DENIED;
}

bool PassesOverSecurity(SystemError read_error, bool volume_known,
                        unsigned long volume_flags) {
  return read_error == ERROR_NOT_SUPPORTED ||
         (volume_known && (volume_flags & FILE_PERSISTENT_ACLS) == 0);
}

SystemError PassOnAttributes(const std::string& file, void* temporary,
                             bool may_set_owner, SaveFaults* faults) {
  const std::u16string wide = SystemPath(file);
  WIN32_FILE_ATTRIBUTE_DATA existing;
  if (!GetFileAttributesExW(Wide(wide), GetFileExInfoStandard, &existing) ||
      (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  PSID owner = nullptr;
  PSID group = nullptr;
  PACL access_list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SystemError read_error =
      faults != nullptr ? faults->Before(SaveStep::kReadSecurity) : 0;
  if (read_error == 0) {
    read_error = GetNamedSecurityInfoW(
        Wide(wide), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
            DACL_SECURITY_INFORMATION,
        &owner, &group, &access_list, nullptr, &descriptor);
  }
  if (read_error != ERROR_SUCCESS) {
    // Only a file system without security descriptors has none to pass on;
    // one that is there but kept from the user would leave the new file
    // the folder's permissions in place of the old file's.
    DWORD volume_flags = 0;
    const bool volume_known =
        GetVolumeInformationW(Wide(VolumeRoot(wide)), nullptr, 0, nullptr,
                              nullptr, &volume_flags, nullptr, 0) != 0;
    if (!PassesOverSecurity(read_error, volume_known, volume_flags)) {
      return read_error;
    }
  } else {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    // A list cut off from its folder stays cut off; one that inherits from
    // the folder goes on inheriting.
    const SECURITY_INFORMATION list_information =
        DACL_SECURITY_INFORMATION |
        ((control & SE_DACL_PROTECTED) != 0
             ? PROTECTED_DACL_SECURITY_INFORMATION
             : UNPROTECTED_DACL_SECURITY_INFORMATION);
    // The owner may be only the user running the program or a group the
    // user may make the owner of files; for any other the system answers
    // ERROR_INVALID_OWNER (no privilege is enabled to get past that). Then
    // the group alone is set, and where that is refused too (by any
    // answer), the file keeps the owner and group it got as a new file. The
    // access list is set in every case; its failure is the save's.
    const SECURITY_INFORMATION kOwnerAndGroup[] = {
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION,
        GROUP_SECURITY_INFORMATION, 0};
    DWORD result = ERROR_SUCCESS;
    for (const SECURITY_INFORMATION owner_and_group : kOwnerAndGroup) {
      if (owner_and_group != 0 && !may_set_owner) {
        continue;
      }
      result = SetSecurityInfo(
          temporary, SE_FILE_OBJECT, list_information | owner_and_group,
          (owner_and_group & OWNER_SECURITY_INFORMATION) != 0 ? owner : nullptr,
          (owner_and_group & GROUP_SECURITY_INFORMATION) != 0 ? group : nullptr,
          access_list, nullptr);
      if (result == ERROR_SUCCESS) {
        break;
      }
    }
    LocalFree(descriptor);
    if (result != ERROR_SUCCESS) {
      return result;
    }
  }
  // The read-only attribute is not carried: a read-only file is not
  // replaced at all. Zero times are left as they are.
  FILE_BASIC_INFO basic = {};
  basic.CreationTime.LowPart = existing.ftCreationTime.dwLowDateTime;
  basic.CreationTime.HighPart =
      static_cast<LONG>(existing.ftCreationTime.dwHighDateTime);
  const DWORD kept =
      existing.dwFileAttributes &
      (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(temporary, FileBasicInfo, &basic,
                                  sizeof basic)) {
    return GetLastError();
  }
  return 0;
}

}  // namespace files
