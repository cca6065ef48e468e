// roz/loader.h: reading a ROZ file.
#ifndef ROZ_LOADER_H_
#define ROZ_LOADER_H_

#include <string>
#include <string_view>

#include "common/file_contents.h"
#include "roz/line_list.h"

namespace roz {

/// Turns the bytes of a file into its text: after FF FE or FE FF the UTF-16
/// text is decoded to UTF-8; after EF BB BF the mark is dropped and the
/// bytes kept; any other file is its own text.
std::string DecodeByteOrderMark(std::string bytes);

/// Reads the file at \a path whole, decodes its byte order mark and splits
/// it into \a lines, which read as UTF-8: valid UTF-8 stays as it is, any
/// other text is taken as Windows-1250. Throws the open error when the file
/// cannot be opened.
void Load(LineList& lines, const std::string& path);

/// The same from bytes already in memory (tests and fuzzers).
void LoadFromBytes(LineList& lines, std::string bytes);

/// The same from the contents of a file already read.
void LoadContents(LineList& lines, common::FileContents contents);

}  // namespace roz

#endif  // ROZ_LOADER_H_
