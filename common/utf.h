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

/// The same a byte at a time; the tests hold it against Utf8Check.
bool IsValidUtf8Scalar(std::string_view text);

/// The same check for text given in pieces, which may cut a character.
class Utf8Check {
 public:
  /// Checks the next piece; false once the text so far cannot be valid.
  bool Add(std::string_view piece);

  /// True when everything added is valid and no character is left open.
  bool Complete() const;

 private:
  uint64_t state_ = 0;
};

/// Passes on text meant to be UTF-8, given in pieces that may cut a
/// character, with every byte that begins no valid character replaced by
/// U+FFFD: one U+FFFD for each such byte, as Utf8ToUtf16 does.
class Utf8Repair {
 public:
  /// Most bytes Repair gives for \a size bytes.
  static size_t Room(size_t size) { return 3 * (size + 3); }

  /// Writes the repaired form of \a bytes at \a out, which has Room for
  /// them; returns the end of what was written. A character cut at the end
  /// of \a bytes waits for the next piece.
  char* Repair(std::string_view bytes, char* out);

  /// Ends the text: each byte of a character left open gives U+FFFD.
  /// Writes at most 9 bytes; returns the end.
  char* Finish(char* out);

 private:
  unsigned char open_[3] = {};  // the bytes of a character cut at the end
  size_t open_size_ = 0;
};

/// Decodes UTF-16 code units given as bytes, in pieces that may cut a unit
/// or a surrogate pair, to UTF-8 by the rules of Utf16BytesToUtf8.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  /// Most bytes of UTF-8 that Decode gives for \a size bytes.
  static size_t Room(size_t size) { return (size / 2 + 2) * 3; }

  /// Writes the UTF-8 form of \a bytes at \a out, which has Room for them;
  /// returns the end of what was written. A unit or pair cut at the end of
  /// \a bytes waits for the next piece.
  char* Decode(std::string_view bytes, char* out);

  /// Ends the text: a high surrogate still waiting gives U+FFFD, an odd last
  /// byte is dropped. Writes at most 3 bytes; returns the end.
  char* Finish(char* out);

 private:
  bool big_endian_;
  int odd_byte_ = -1;       // the first byte of a cut unit, or -1
  uint32_t high_unit_ = 0;  // a high surrogate waiting for its pair, or 0
};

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
