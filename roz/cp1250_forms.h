// roz/cp1250_forms.h: the UTF-8 forms of the Windows-1250 bytes, shared by
// the plain converter and its vector twin.
#ifndef ROZ_CP1250_FORMS_H_
#define ROZ_CP1250_FORMS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace roz::internal {

/// Code points of the Windows-1250 bytes 0x80 to 0xFF. The code page leaves
/// 0x81, 0x83, 0x88, 0x90 and 0x98 unassigned: they keep their own value,
/// so no byte of a file is lost.
inline constexpr uint16_t kUpperHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

/// The UTF-8 form of a byte, padded to 4 bytes so that it can be copied
/// whole, and its length.
struct Utf8Form {
  char bytes[4];
  uint8_t size;
};

constexpr std::array<Utf8Form, 256> MakeForms() {
  std::array<Utf8Form, 256> forms{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const uint32_t cp = byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
    Utf8Form& form = forms[byte];
    if (cp < 0x80) {
      form.bytes[0] = static_cast<char>(cp);
      form.size = 1;
    } else if (cp < 0x800) {
      form.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
      form.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
      form.size = 2;
    } else {
      form.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
      form.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      form.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
      form.size = 3;
    }
  }
  return forms;
}

/// The UTF-8 form of every Windows-1250 byte.
inline constexpr std::array<Utf8Form, 256> kForms = MakeForms();

/// Writes the UTF-8 form of the \a size bytes at \a in at \a out, a byte at
/// a time, 4 bytes copied for each; returns the end of the forms.
inline char* PutForms(const unsigned char* in, size_t size, char* out) {
  for (size_t i = 0; i < size; ++i) {
    const Utf8Form& form = kForms[in[i]];
    std::memcpy(out, form.bytes, 4);
    out += form.size;
  }
  return out;
}

}  // namespace roz::internal

#endif  // ROZ_CP1250_FORMS_H_
