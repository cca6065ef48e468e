// roz/loader.h: reading a ROZ file.
#ifndef ROZ_LOADER_H_
#define ROZ_LOADER_H_

#include <string>
#include <string_view>

#include "roz/line_list.h"

namespace roz {

/// Turns the bytes of a file into its text: after FF FE or FE FF the UTF-16
/// text is decoded to UTF-8; after EF BB BF the mark is dropped and the
/// bytes kept; any other file is its own text.
std::string DecodeByteOrderMark(std::string bytes);

/// Reads the file at \a path whole, decodes its byte order mark, brings it
/// to UTF-8 (RepairEncoding) and splits it into \a lines. Throws the open
/// error when the file cannot be opened.
void Load(LineList& lines, const std::string& path);

/// The same from bytes already in memory (used by Load, tests and fuzzers).
void LoadFromBytes(LineList& lines, std::string bytes);

}  // namespace roz

#endif  // ROZ_LOADER_H_
