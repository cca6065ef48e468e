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

}  // namespace

bool TryReadInteger(std::string_view text, int32_t& value) {
  if (text.size() > 255) {
    return false;
  }
  const size_t n = text.size();
  // Most columns are a few plain decimal digits, too few to overflow.
  if (n - 1 < 9) {
    uint32_t plain = 0;
    size_t k = 0;
    for (; k < n; ++k) {
      const uint32_t digit =
          static_cast<unsigned char>(text[k]) - uint32_t{'0'};
      if (digit > 9) {
        break;
      }
      plain = plain * 10 + digit;
    }
    if (k == n) {
      value = static_cast<int32_t>(plain);
      return true;
    }
  }
  size_t i = 0;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t base = 10;
  if (i + 1 < n && text[i] == '0' &&
      (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < n) {
    switch (text[i]) {
    case '$':
    case 'x':
    case 'X':
      base = 16;
      ++i;
      break;
    case '&':
      base = 8;
      ++i;
      break;
    case '%':
      base = 2;
      ++i;
      break;
    default:
      break;
    }
  }
  if (i == n) {
    return false;
  }
  // Decimal values must fit 32 bits as they are written; prefixed values
  // are 32-bit patterns.
  const uint64_t limit = base != 10 ? 0xFFFFFFFFu
                         : negative ? 2147483648u
                                    : 2147483647u;
  uint64_t magnitude = 0;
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
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) {
    bits = 0u - bits;
  }
  value = static_cast<int32_t>(bits);
  return true;
}

int32_t ReadInteger(std::string_view text) {
  int32_t value = 0;
  if (!TryReadInteger(text, value)) {
    std::string message;
    message.reserve(text.size() + 24);
    message.push_back('"');
    message.append(text);
    message.append("\" is an invalid integer");
    throw common::AppError(common::kConvertError, message);
  }
  return value;
}

}  // namespace convert
