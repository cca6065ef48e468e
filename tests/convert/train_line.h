// tests/convert/train_line.h: a valid ROZ train line for tests to vary.
#ifndef TESTS_CONVERT_TRAIN_LINE_H_
#define TESTS_CONVERT_TRAIN_LINE_H_

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace convert {

/// The 47 tokens of a valid train line (columns 0 to 46): a passenger train
/// from Gdynia to Zakopane passing the post. Tests override columns by
/// index and join the tokens with spaces.
struct TrainLine {
  std::vector<std::string> tokens = {
      "1_2",         // 0 TORY
      "1",           // 1 BSZL
      "D",           // 2 DNI
      "R3",          // 3 ODJR
      "60",          // 4 VWYJ
      "40",          // 5 PP
      "41",          // 6 POM
      "42",          // 7 POP
      "-120",        // 8 OPMMAX
      "130",         // 9 OPPMAX
      "12345",       // 10 NUMER
      "3",           // 11 HIER
      "123",         // 12 NUMER_POPRZ
      "5",           // 13 ZWLOKA_POPRZ
      "c14",         // 14 not read
      "EU07_+_5",    // 15 ZESTAW
      "W4",          // 16 STOPS
      "w17",         // 17 WAIT4
      "10:05",       // 18 ODJ
      "c19",         // 19 not read
      "c20",         // 20 not read
      "opis_tel",    // 21 OPIS
      "c22",         // 22 not read
      "Tatry",       // 23 NAZWA
      "krakow_Gl.",  // 24 JAZDAZ
      "zakopane",    // 25 JAZDADO
      "-12",         // 26 AZN
      "S1",          // 27 SYGNWJ
      "255",         // 28 KOLOR
      "MPi",         // 29 RODZAJ
      "09:00",       // 30 ODJS
      "10:00",       // 31 PRZYJ
      "2",           // 32 TORSTC
      "11:30",       // 33 PRZYJS
      "Gdynia_Gl.",  // 34 STCPOCZ
      "Zakopane",    // 35 STCKONC
      "K36",         // 36 KURS
      "info_dod",    // 37 INFO
      "1",           // 38 TABELA
      "1",           // 39 SEPE
      "wegiel",      // 40 LADUNEK
      "uwagi",       // 41 UWAGIEKSP
      "pospieszny",  // 42 TYPPOC
      "rj",          // 43 RODZAJRJ
      "0",           // 44 PPSK
      "0",           // 45 PTWR
      "1",           // 46 ROZL
  };

  /// Sets column \a index to \a token, adding filler columns when the line
  /// is shorter.
  TrainLine& Set(size_t index, std::string token) {
    if (index >= tokens.size()) {
      tokens.resize(index + 1, "c");
    }
    tokens[index] = std::move(token);
    return *this;
  }

  /// Keeps the first \a count columns (or adds filler columns).
  TrainLine& Resize(size_t count) {
    tokens.resize(count, "c");
    return *this;
  }

  /// The line: the tokens joined by single spaces.
  std::string Text() const {
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (i > 0) {
        text.push_back(' ');
      }
      text.append(tokens[i]);
    }
    return text;
  }
};

}  // namespace convert

#endif  // TESTS_CONVERT_TRAIN_LINE_H_
