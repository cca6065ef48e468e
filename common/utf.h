// common/utf.h: UTF-8 and UTF-16 conversions, written for the converter.
#ifndef COMMON_UTF_H_
#define COMMON_UTF_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

/// Appends the UTF-8 form of code point \a cp (at most U+10FFFF) to \a out.
void AppendUtf8(uint32_t cp, std::string& out);

/// True when \a text is valid UTF-8: shortest forms only, no surrogates,
/// nothing above U+10FFFF. Pure ASCII and the empty text are valid.
bool IsValidUtf8(std::string_view text);

/// Decodes UTF-16 code units given as bytes (low byte first unless
/// \a big_endian) to UTF-8. A surrogate pair gives its 4-byte form, an
/// unpaired surrogate gives U+FFFD, an odd last byte is ignored, U+0000
/// gives a NUL byte.
std::string Utf16BytesToUtf8(std::string_view bytes, bool big_endian);

/// The same for code units already in memory (the Windows command line and
/// file names).
std::string Utf16ToUtf8(std::u16string_view units);

/// Encodes UTF-8 text as UTF-16 for the Windows file and console API. An
/// invalid byte becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace common

#endif  // COMMON_UTF_H_
