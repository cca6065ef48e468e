// roz/encoding.cc
#include "roz/encoding.h"

#include <bit>
#include <cstring>

#include "roz/cp1250_forms.h"

namespace roz {

namespace {

using internal::kForms;
using internal::kUpperHalf;
using internal::Utf8Form;

#if !defined(MIRTALON_PLAIN_ROUTINES)
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
#endif

}  // namespace

uint32_t Cp1250ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

std::string Cp1250ToUtf8(std::string_view text) {
  std::string out(3 * text.size() + 3, '\0');
  out.resize(Cp1250ToUtf8(text, out.data()));
  return out;
}

size_t Cp1250ToUtf8Scalar(std::string_view text, char* out) {
  char* p = out;
  for (const char c : text) {
    const Utf8Form& form = kForms[static_cast<unsigned char>(c)];
    std::memcpy(p, form.bytes, 4);
    p += form.size;
  }
  return static_cast<size_t>(p - out);
}

#if defined(MIRTALON_PLAIN_ROUTINES)

size_t Cp1250ToUtf8(std::string_view text, char* out) {
  return Cp1250ToUtf8Scalar(text, out);
}

#else

size_t Cp1250ToUtf8(std::string_view text, char* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  // Timetables are mostly ASCII, which goes 16 bytes (or a word) at a time:
  // the ASCII bytes before a letter are copied with the whole block, the
  // letter goes through the table. Every write stays within the room asked
  // of the caller: a block is written only where a block of input is left.
  char* p = out;
  size_t i = internal::Cp1250BlocksToUtf8(in, size, p);
  if constexpr (std::endian::native == std::endian::little) {
    while (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      std::memcpy(p, &word, 8);
      const uint64_t high = word & kHighBits;
      if (high == 0) {
        p += 8;
        i += 8;
        continue;
      }
      const size_t ascii = static_cast<size_t>(std::countr_zero(high)) / 8;
      p += ascii;
      i += ascii;
      const Utf8Form& form = kForms[in[i++]];
      std::memcpy(p, form.bytes, 4);
      p += form.size;
    }
  }
  const std::string_view rest(text.data() + i, size - i);
  return static_cast<size_t>(p - out) + Cp1250ToUtf8Scalar(rest, p);
}

#endif

}  // namespace roz
