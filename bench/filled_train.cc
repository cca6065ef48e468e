// bench/filled_train.cc: train lines whose optional values are mostly given.
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "bench/roz_generator.h"

namespace bench {
namespace {

// What a column of a train line holds.
enum class Column {
  kWord,
  kTime,
  kCategory,
  kPercent,
  kLimit,
  kFlag,
  kZero,
  kPriority,
  kColour
};

constexpr Column kColumns[49] = {
    Column::kWord,    Column::kFlag,     Column::kWord, Column::kWord,
    Column::kWord,    Column::kPercent,  Column::kWord, Column::kWord,
    Column::kLimit,   Column::kWord,     Column::kWord, Column::kPriority,
    Column::kWord,    Column::kWord,     Column::kZero, Column::kWord,
    Column::kWord,    Column::kWord,     Column::kTime, Column::kZero,
    Column::kZero,    Column::kWord,     Column::kZero, Column::kWord,
    Column::kWord,    Column::kWord,     Column::kWord, Column::kWord,
    Column::kColour,  Column::kCategory, Column::kTime, Column::kTime,
    Column::kWord,    Column::kTime,     Column::kWord, Column::kWord,
    Column::kWord,    Column::kWord,     Column::kFlag, Column::kFlag,
    Column::kWord,    Column::kWord,     Column::kWord, Column::kWord,
    Column::kPercent, Column::kPercent,  Column::kFlag, Column::kWord,
    Column::kWord,
};

constexpr std::string_view kCategories[] = {"MP", "RO", "TLK", "EIP", "OS",
                                            "TK", "R",  "IC",  "PW"};
constexpr std::string_view kCarrierCodes[] = {"i",  "r", "km", "ks",  "ar",
                                              "cs", "c", "wk", "kmi", ""};
constexpr std::string_view kLimits[] = {"-15", "$10", "120", "007", "80"};

// The nine Polish letters, small and capital: Windows-1250 byte and UTF-8.
struct Letter {
  char cp1250;
  std::string_view utf8;
};
constexpr Letter kLetters[] = {
    {'\xB9', "ą"}, {'\xA5', "Ą"}, {'\xE6', "ć"}, {'\xC6', "Ć"}, {'\xEA', "ę"},
    {'\xCA', "Ę"}, {'\xB3', "ł"}, {'\xA3', "Ł"}, {'\xF1', "ń"}, {'\xD1', "Ń"},
    {'\xF3', "ó"}, {'\xD3', "Ó"}, {'\x9C', "ś"}, {'\x8C', "Ś"}, {'\xBF', "ż"},
    {'\xAF', "Ż"}, {'\x9F', "ź"}, {'\x8F', "Ź"},
};

template <typename T, size_t N>
const T& Pick(const T (&table)[N], size_t index) {
  return table[index % N];
}

bool MayBeNone(Column column) {
  return column == Column::kWord || column == Column::kTime ||
         column == Column::kPercent || column == Column::kLimit;
}

}  // namespace

// Per line: a length, a number of "none" values, of values with "_" and of
// Polish letters are drawn; the "none" values, the values with "_" and the
// letters' places are chosen at random; the free-text values then share
// what is left of the length.
void RozGenerator::AppendFilledTrain(std::string& out) {
  const size_t target = 280 + Below(21);
  const size_t nones = 8 + Below(3);
  const size_t blanks = 4 + Below(3);
  const size_t letters = 8 + Below(3);
  const size_t letter_bytes = encoding_ == Encoding::kUtf8 ? 2 : 1;

  // Which columns say "none".
  bool none[49] = {};
  size_t candidates[49];
  size_t count = 0;
  for (size_t i = 0; i < 49; ++i) {
    if (MayBeNone(kColumns[i])) {
      candidates[count++] = i;
    }
  }
  for (size_t k = 0; k < nones; ++k) {
    std::swap(candidates[k], candidates[k + Below(count - k)]);
    none[candidates[k]] = true;
  }

  // The other columns but the free-text ones, and the bytes they take.
  std::string fixed[49];
  size_t words[49];
  size_t word_count = 0;
  size_t used = 48;  // the separators
  for (size_t i = 0; i < 49; ++i) {
    std::string& value = fixed[i];
    if (none[i]) {
      value = "none";
    } else {
      switch (kColumns[i]) {
      case Column::kWord:
        words[word_count++] = i;
        break;
      case Column::kTime:
        // Hours and minutes, with seconds now and then.
        value.push_back(static_cast<char>('0' + Below(3)));
        value.push_back(static_cast<char>('0' + Below(4)));
        value.push_back(':');
        value.push_back(static_cast<char>('0' + Below(6)));
        value.push_back(static_cast<char>('0' + Below(10)));
        if (Chance(30)) {
          value.append(":30");
        }
        break;
      case Column::kCategory:
        value.append(Pick(kCategories, Next()));
        value.append(Pick(kCarrierCodes, Next()));
        break;
      case Column::kPercent:
        value = Chance(50) ? "0" : Chance(60) ? "100" : "50";
        break;
      case Column::kLimit:
        value = Pick(kLimits, Next());
        break;
      case Column::kFlag:
        value = Chance(50) ? "1" : "0";
        break;
      case Column::kZero:
        value = "0";
        break;
      case Column::kPriority:
        AppendNumber(Below(10), value);
        break;
      case Column::kColour:
        AppendNumber(Below(16777216), value);
        break;
      }
    }
    used += value.size();
  }

  // The free-text values: which hold a "_", where the letters go, and how
  // long each is (at least its first letter, its "_" and a letter after it,
  // and its Polish letters).
  size_t blank_count[49] = {};
  size_t letter_count[49] = {};
  size_t length[49] = {};
  for (size_t k = 0; k < blanks && k < word_count; ++k) {
    std::swap(words[k], words[k + Below(word_count - k)]);
    blank_count[words[k]] = 1 + Below(2);
  }
  for (size_t k = 0; k < letters; ++k) {
    ++letter_count[words[Below(word_count)]];
  }
  for (size_t k = 0; k < word_count; ++k) {
    const size_t i = words[k];
    length[i] = 1 + 2 * blank_count[i] + letter_count[i] * letter_bytes;
    used += length[i];
  }
  for (; used < target; ++used) {
    ++length[words[Below(word_count)]];
  }

  for (size_t i = 0; i < 49; ++i) {
    if (i != 0) {
      out.push_back(' ');
    }
    if (kColumns[i] != Column::kWord || none[i]) {
      out.append(fixed[i]);
      continue;
    }
    // A capital first (a small one now and then for the station names),
    // then small letters, the "_" and the Polish letters in random order,
    // with no "_" at the end.
    std::string items;
    const size_t small =
        length[i] - 1 - blank_count[i] - letter_count[i] * letter_bytes;
    items.append(blank_count[i], '_');
    items.append(letter_count[i], '\x01');
    for (size_t k = 0; k < small; ++k) {
      items.push_back(static_cast<char>('a' + Below(26)));
    }
    for (size_t k = items.size(); k > 1; --k) {
      std::swap(items[k - 1], items[Below(k)]);
    }
    if (!items.empty() && items.back() == '_') {
      const size_t other = items.find_first_not_of('_');
      std::swap(items.back(), items[other]);
    }
    const bool lower = (i == 24 || i == 25) && Chance(20);
    out.push_back(static_cast<char>((lower ? 'a' : 'A') + Below(26)));
    for (const char item : items) {
      if (item != '\x01') {
        out.push_back(item);
        continue;
      }
      const Letter& letter = Pick(kLetters, Next());
      if (encoding_ == Encoding::kUtf8) {
        out.append(letter.utf8);
      } else {
        out.push_back(letter.cp1250);
      }
    }
  }
  out.append("\r\n");
}

}  // namespace bench
