// convert/train.h: the train record and the reading of a train line.
#ifndef CONVERT_TRAIN_H_
#define CONVERT_TRAIN_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "roz/tokenizer.h"

namespace convert {

/// A text field of a train record. A value that reads as written is a view
/// into the train line it came from, so no copy is made; a decoded or
/// changed value is held in the field's own storage. A view stays valid
/// only as long as that line: a record is written out before the next line
/// is read.
class Value {
 public:
  Value() = default;
  // A copy refers to its own storage, not to that of the original.
  Value(const Value& other) { *this = other; }
  Value& operator=(const Value& other) {
    if (other.owned_) {
      *this = other.view();
    } else {
      Refer(other.view());
    }
    return *this;
  }

  /// Stores a copy of \a text.
  Value& operator=(std::string_view text) {
    storage_.assign(text);
    view_ = storage_;
    owned_ = true;
    return *this;
  }

  void assign(std::string_view text) { *this = text; }

  /// Refers to \a text, which must outlive the use of this value.
  void Refer(std::string_view text) {
    view_ = text;
    owned_ = false;
  }

  /// Makes the value its own copy and returns its bytes for changing in
  /// place. A view is copied, so the line it refers to must still be there.
  std::span<char> Own() {
    if (!owned_) {
      *this = view_;
    }
    return std::span<char>(storage_.data(), view_.size());
  }

  // The view is kept on the storage while the value is its own, so that
  // reading a value never asks which of the two holds it.
  std::string_view view() const { return view_; }
  operator std::string_view() const { return view_; }

  const char* data() const { return view_.data(); }
  bool empty() const { return view_.empty(); }
  size_t size() const { return view_.size(); }
  char operator[](size_t i) const { return view_[i]; }
  char back() const { return view_.back(); }

  void clear() { Refer(std::string_view()); }

  /// Keeps the first \a size bytes.
  void Cut(size_t size) { view_ = view_.substr(0, size); }

  friend bool operator==(const Value& a, std::string_view b) {
    return a.view_ == b;
  }

 private:
  std::string_view view_;
  std::string storage_;
  bool owned_ = false;
};

/// One train as a ROZ train line gives it. One record serves the whole run;
/// every train line assigns every field. Text fields may refer into the
/// line read last (see Value).
struct TPociagROZ {
  int32_t KOLOR = 0;
  Value RODZAJ;
  Value NUMER;
  Value OPIS;
  Value NAZWA;
  Value ODJS;
  Value PRZYJ;
  Value TORSTC;
  Value ODJ;
  Value PRZYJS;
  Value STCPOCZ;
  Value STCKONC;
  Value INFO;
  Value LADUNEK;
  Value UWAGIEKSP;
  Value TYPPOC;
  Value RODZAJRJ;
  Value PPSK;
  Value PTWR;
  Value JAZDAZ;
  Value JAZDADO;
  Value ODJR;
  Value VWYJ;
  Value TORY;
  Value DNI;
  Value KURS;
  Value POSTOJZAM;
  Value TYPPOST;
  bool BSZL = false;
  Value PP;
  Value POM;
  Value POP;
  Value OPMMAX;
  Value OPPMAX;
  Value NUMER_POPRZ;
  Value ZWLOKA_POPRZ;
  int32_t HIER = 0;
  Value AZN;
  Value STOPS;
  Value WAIT4;
  Value SYGNWJ;
  Value ZESTAW;
  bool TABELA = false;
  bool SEPE = false;
  bool ROZL = false;
  Value PRZEWOZNIK;
};

/// Columns of a train line that ReadTrain reads; values after them are not
/// looked at.
inline constexpr size_t kTrainColumns = 49;

/// Fills \a POCIAG from the tokens of a train line, in column order, then
/// raises first letters, completes times, resolves the carrier and checks
/// the colour range. Throws the list index error for a missing column and
/// the convert error for a bad integer, whichever comes first.
void ReadTrain(const roz::TokenList& SL2, TPociagROZ& POCIAG);

}  // namespace convert

#endif  // CONVERT_TRAIN_H_
