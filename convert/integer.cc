// convert/integer.cc
#include "convert/integer.h"

#include <string>

#include "common/error.h"

namespace convert {

namespace {

// Value of \a c as a digit: 0 to 9, 10 to 15 for the letters "a" to "f" in
// either case, and more than 15 for anything else. A value at or above the
// base is no digit of it.
uint32_t DigitValue(char c) {
  const uint32_t byte = static_cast<unsigned char>(c);
  if (byte - '0' < 10u) {
    return byte - '0';
  }
  const uint32_t lower = byte | 0x20u;
  if (lower - 'a' < 6u) {
    return lower - 'a' + 10;
  }
  return 16;
}

// Most columns are one to nine plain decimal digits, too few to overflow:
// true, with \a value set, when \a text is such a column.
bool TryReadPlainDecimal(std::string_view text, int32_t& value) {
  const size_t n = text.size();
  if (n - 1 >= 9) {
    return false;
  }
  uint32_t plain = 0;
  for (size_t k = 0; k < n; ++k) {
    const uint32_t digit = static_cast<unsigned char>(text[k]) - uint32_t{'0'};
    if (digit > 9) {
      return false;
    }
    plain = plain * 10 + digit;
  }
  value = static_cast<int32_t>(plain);
  return true;
}

// Passes over the blanks and the sign at \a i; returns true for a minus.
bool ReadSign(std::string_view text, size_t& i) {
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    return text[i++] == '-';
  }
  return false;
}

// Passes over the radix prefix at \a i; returns the base it gives (10
// without one).
uint32_t ReadBase(std::string_view text, size_t& i) {
  const size_t n = text.size();
  if (i + 1 < n && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
    return 16;
  }
  if (i == n) {
    return 10;
  }
  switch (text[i]) {
  case '$':
  case 'x':
  case 'X':
    ++i;
    return 16;
  case '&':
    ++i;
    return 8;
  case '%':
    ++i;
    return 2;
  default:
    return 10;
  }
}

// The digits from \a i to the end in \a base, at least one, as a number
// of at most \a limit; false when they are not.
bool ReadDigits(std::string_view text, size_t i, uint32_t base, uint64_t limit,
                uint64_t& magnitude) {
  const size_t n = text.size();
  if (i == n) {
    return false;
  }
  magnitude = 0;
  for (; i < n; ++i) {
    const uint32_t digit = DigitValue(text[i]);
    if (digit >= base) {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > limit) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TryReadInteger(std::string_view text, int32_t& value) {
  if (text.size() > 255) {
    return false;
  }
  if (TryReadPlainDecimal(text, value)) {
    return true;
  }
  size_t i = 0;
  const bool negative = ReadSign(text, i);
  const uint32_t base = ReadBase(text, i);
  // Decimal values must fit 32 bits as they are written; prefixed values
  // are 32-bit patterns.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFu
                         : negative ? 2147483648u
                                    : 2147483647u;
  uint64_t magnitude = 0;
  if (!ReadDigits(text, i, base, limit, magnitude)) {
    return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) {
    bits = 0u - bits;
  }
  value = static_cast<int32_t>(bits);
  return true;
}

std::string InvalidIntegerMessage(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 24);
  message.push_back('"');
  message.append(text);
  message.append("\" is an invalid integer");
  return message;
}

int32_t ReadInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryReadInteger(text, value)) {
    throw common::AppError(common::kConvertError, InvalidIntegerMessage(text));
  }
  return value;
}

}  // namespace convert
