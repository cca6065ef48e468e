#include "roz/loader.h"

#include <utility>

#include "common/file_system.h"
#include "common/utf.h"
#include "roz/encoding.h"

namespace roz {

namespace {

bool StartsWith(const std::string& bytes, std::string_view mark) {
  return bytes.compare(0, mark.size(), mark) == 0;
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
  LoadFromBytes(lines, common::ReadWholeFile(path));
}

void LoadFromBytes(LineList& lines, std::string bytes) {
  std::string text = DecodeByteOrderMark(std::move(bytes));
  RepairEncoding(text);
  lines.SetText(std::move(text));
}

}  // namespace roz
