#include "roz/loader.h"

#include <optional>
#include <utility>

#include "common/file_system.h"
#include "common/utf.h"

namespace roz {

namespace {

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

// The text of \a bytes when they begin with a UTF-16 byte order mark,
// decoded to UTF-8 (which it is, whatever the units hold); none otherwise.
std::optional<std::string> DecodeUtf16(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) {
    return common::Utf16BytesToUtf8(bytes.substr(2), false);
  }
  if (StartsWith(bytes, "\xFE\xFF")) {
    return common::Utf16BytesToUtf8(bytes.substr(2), true);
  }
  return std::nullopt;
}

// The length of a UTF-8 byte order mark at the start of \a bytes: 3 or 0.
size_t Utf8MarkSize(std::string_view bytes) {
  return StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
}

}  // namespace

std::string DecodeByteOrderMark(std::string bytes) {
  if (std::optional<std::string> text = DecodeUtf16(bytes)) {
    return std::move(*text);
  }
  bytes.erase(0, Utf8MarkSize(bytes));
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
  if (std::optional<std::string> text = DecodeUtf16(bytes)) {
    lines.SetText(std::move(*text));
    return;
  }
  const size_t skip = Utf8MarkSize(bytes);
  // Valid UTF-8 is kept as it is; anything else is Windows-1250, whose lines
  // are converted as they are read.
  const bool from_cp1250 = !common::IsValidUtf8(bytes.substr(skip));
  lines.SetText(std::move(contents), skip, from_cp1250);
}

}  // namespace roz
