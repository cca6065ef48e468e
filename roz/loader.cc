#include "roz/loader.h"

#include <utility>

#include "common/file_system.h"
#include "common/utf.h"
#include "roz/encoding.h"

namespace roz {

namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string DecodeByteOrderMark(std::string bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) {
    return common::Utf16BytesToUtf8(std::string_view(bytes).substr(2), false);
  }
  if (StartsWith(bytes, "\xFE\xFF")) {
    return common::Utf16BytesToUtf8(std::string_view(bytes).substr(2), true);
  }
  if (StartsWith(bytes, "\xEF\xBB\xBF"))
    bytes.erase(0, 3);
  return bytes;
}

void Load(LineList& lines, const std::string& path) {
  LoadContents(lines, common::ReadWholeFile(path));
}

void LoadFromBytes(LineList& lines, std::string bytes) {
  LoadContents(lines, common::FileContents(std::move(bytes)));
}

void LoadContents(LineList& lines, common::FileContents contents) {
  const std::string_view bytes = contents.bytes();
  // UTF-16 decodes to valid UTF-8 whatever it holds.
  if (StartsWith(bytes, "\xFF\xFE")) {
    lines.SetText(common::Utf16BytesToUtf8(bytes.substr(2), false));
    return;
  }
  if (StartsWith(bytes, "\xFE\xFF")) {
    lines.SetText(common::Utf16BytesToUtf8(bytes.substr(2), true));
    return;
  }
  const size_t skip = StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  // Valid UTF-8 is kept as it is; anything else is Windows-1250, whose lines
  // are converted as they are read.
  const bool from_cp1250 = !common::IsValidUtf8(bytes.substr(skip));
  lines.SetText(std::move(contents), skip, from_cp1250);
}

}  // namespace roz
