// convert/train.cc
#include "convert/train.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/carriers.h"
#include "convert/integer.h"

namespace convert {

namespace {

// The largest colour: red + 256 * green + 65536 * blue, each 255.
constexpr int32_t kMaxColour = 0xFFFFFF;

// A flag column is set only by exactly "1". A token has a first byte.
bool IsOne(std::string_view token) {
  return (unsigned{token.size() == 1} & unsigned{token[0] == '1'}) != 0;
}

// A maximum speed that reads as an integer once decoded is written as its
// absolute value in decimal; anything else is kept as written.
void NormaliseSpeed(Value& value) {
  int32_t number = 0;
  if (!TryReadInteger(value.view(), number)) {
    // A "_" is no part of an integer, but as a blank it may lead one.
    if (value.view().find('_') == std::string_view::npos) {
      return;
    }
    if (!TryReadInteger(value.text(), number)) {
      return;
    }
  }
  // -2147483648 has no positive 32-bit counterpart and stays negative.
  const int64_t magnitude = number < 0 && number != INT32_MIN
                                ? -static_cast<int64_t>(number)
                                : static_cast<int64_t>(number);
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  value = std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
}

// Marked, not changed: the letter is raised as the name is written.
void RaiseFirstLetter(Value& name) {
  // Of an empty value the first byte is still there to read.
  const auto first = static_cast<unsigned char>(name.data()[0]);
  name.set_raise_first(!name.empty() && first - unsigned{'a'} < 26u);
}

// Hours and minutes alone ("07:05") get their seconds as they are written.
void CompleteTime(Value& time) { time.set_seconds(time.size() == 5); }

// True for exactly "none". Four bytes are read from the token whatever its
// length (the line has bytes after it), so that no branch asks.
bool IsNone(std::string_view token) {
  uint32_t head;
  std::memcpy(&head, token.data(), 4);
  uint32_t none;
  std::memcpy(&none, "none", 4);
  return (unsigned{token.size() == 4} & unsigned{head == none}) != 0;
}

// Makes \a field refer to column \a index: "none" gives the empty value,
// any other value is taken as the line gives it, not copied (its "_" become
// blanks as it is written, which completes DECSTR).
template <typename ColumnList>
[[gnu::always_inline]] inline void ReferColumn(const ColumnList& SL2,
                                               size_t index, Value& field) {
  const std::string_view token = SL2.At(index);
  const size_t keep = size_t{IsNone(token)} - 1;
  field.Refer(token.data(), token.size() & keep);
}

// The columns of a train line by index. Checked, an index the line does
// not have raises the list index error; a line with all 47 columns needed
// is read unchecked.
template <bool kChecked>
struct Columns {
  const roz::TokenList& SL2;
  std::string_view At(size_t index) const {
    if constexpr (kChecked) {
      return SL2.At(index);
    } else {
      return SL2[index];
    }
  }
  size_t size() const { return SL2.size(); }
};

template <typename ColumnList>
void ReadColumns(const ColumnList& SL2, TPociagROZ& p) {
  // Columns in increasing order, so that the first missing or bad column
  // is the one reported. Columns 14, 19, 20 and 22 are not used.
  ReferColumn(SL2, 0, p.TORY);
  p.BSZL = IsOne(SL2.At(1));
  ReferColumn(SL2, 2, p.DNI);
  ReferColumn(SL2, 3, p.ODJR);
  ReferColumn(SL2, 4, p.VWYJ);
  ReferColumn(SL2, 5, p.PP);
  ReferColumn(SL2, 6, p.POM);
  ReferColumn(SL2, 7, p.POP);
  ReferColumn(SL2, 8, p.OPMMAX);
  NormaliseSpeed(p.OPMMAX);
  ReferColumn(SL2, 9, p.OPPMAX);
  ReferColumn(SL2, 10, p.NUMER);
  p.HIER = ReadInteger(SL2.At(11));
  ReferColumn(SL2, 12, p.NUMER_POPRZ);
  ReferColumn(SL2, 13, p.ZWLOKA_POPRZ);
  ReferColumn(SL2, 15, p.ZESTAW);
  ReferColumn(SL2, 16, p.STOPS);
  ReferColumn(SL2, 17, p.WAIT4);
  ReferColumn(SL2, 18, p.ODJ);
  ReferColumn(SL2, 21, p.OPIS);
  ReferColumn(SL2, 23, p.NAZWA);
  ReferColumn(SL2, 24, p.JAZDAZ);
  ReferColumn(SL2, 25, p.JAZDADO);
  ReferColumn(SL2, 26, p.AZN);
  ReferColumn(SL2, 27, p.SYGNWJ);
  p.KOLOR = ReadInteger(SL2.At(28));
  ReferColumn(SL2, 29, p.RODZAJ);
  ReferColumn(SL2, 30, p.ODJS);
  ReferColumn(SL2, 31, p.PRZYJ);
  ReferColumn(SL2, 32, p.TORSTC);
  ReferColumn(SL2, 33, p.PRZYJS);
  ReferColumn(SL2, 34, p.STCPOCZ);
  ReferColumn(SL2, 35, p.STCKONC);
  ReferColumn(SL2, 36, p.KURS);
  ReferColumn(SL2, 37, p.INFO);
  p.TABELA = IsOne(SL2.At(38));
  p.SEPE = IsOne(SL2.At(39));
  ReferColumn(SL2, 40, p.LADUNEK);
  ReferColumn(SL2, 41, p.UWAGIEKSP);
  ReferColumn(SL2, 42, p.TYPPOC);
  ReferColumn(SL2, 43, p.RODZAJRJ);
  ReferColumn(SL2, 44, p.PPSK);
  ReferColumn(SL2, 45, p.PTWR);
  p.ROZL = IsOne(SL2.At(46));
  // The two stop columns may be missing; then they are empty.
  if (SL2.size() > 47) {
    ReferColumn(SL2, 47, p.POSTOJZAM);
  } else {
    p.POSTOJZAM.clear();
  }
  if (SL2.size() > 48) {
    ReferColumn(SL2, 48, p.TYPPOST);
  } else {
    p.TYPPOST.clear();
  }
}

}  // namespace

void ReadTrain(const roz::TokenList& SL2, TPociagROZ& POCIAG) {
  TPociagROZ& p = POCIAG;
  if (SL2.size() >= 47) {
    ReadColumns(Columns<false>{SL2}, p);
  } else {
    ReadColumns(Columns<true>{SL2}, p);
  }

  RaiseFirstLetter(p.JAZDAZ);
  RaiseFirstLetter(p.JAZDADO);
  CompleteTime(p.ODJS);
  CompleteTime(p.PRZYJ);
  CompleteTime(p.ODJ);
  CompleteTime(p.PRZYJS);
  p.PRZEWOZNIK.clear();
  POPRPRZEW(p);
  if (p.KOLOR < 0 || p.KOLOR > kMaxColour) {
    p.KOLOR = 0;
  }
}

}  // namespace convert

namespace convert {

std::string Value::text() const {
  std::string text(view());
  for (char& ch : text) {
    ch = ch == '_' ? ' ' : ch;
  }
  if (raise_first_) {
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  }
  if (seconds_) {
    text.append(":00");
  }
  return text;
}

}  // namespace convert
