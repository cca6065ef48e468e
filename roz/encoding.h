// roz/encoding.h: bringing Windows-1250 text to UTF-8.
#ifndef ROZ_ENCODING_H_
#define ROZ_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace roz {

/// Code point of Windows-1250 byte \a byte (0x00 to 0xFF). The five bytes
/// the code page leaves unassigned map to the code point of equal value.
uint32_t Cp1250ToCodePoint(unsigned char byte);

/// UTF-8 form of Windows-1250 text, every byte converted.
std::string Cp1250ToUtf8(std::string_view text);

/// The same written at \a out, which has room for 3 bytes per byte of
/// \a text and 3 more. Returns the number of bytes written.
size_t Cp1250ToUtf8(std::string_view text, char* out);

/// The same a byte at a time; the tests hold the two against each other.
size_t Cp1250ToUtf8Scalar(std::string_view text, char* out);

}  // namespace roz

#endif  // ROZ_ENCODING_H_
