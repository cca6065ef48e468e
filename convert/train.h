// convert/train.h: the train record and the reading of a train line.
#ifndef CONVERT_TRAIN_H_
#define CONVERT_TRAIN_H_

#include <cstddef>
#include <cstdint>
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
  /// Stores a copy of \a text.
  Value& operator=(std::string_view text) {
    storage_.assign(text);
    owned_ = true;
    return *this;
  }

  void assign(std::string_view text) { *this = text; }

  /// Refers to \a text, which must outlive the use of this value.
  void Refer(std::string_view text) {
    view_ = text;
    owned_ = false;
  }

  /// Makes the value its own copy and returns that copy for changing. A
  /// view is copied, so the line it refers to must still be there.
  std::string& Own() {
    if (!owned_) {
      storage_.assign(view_);
      owned_ = true;
    }
    return storage_;
  }

  std::string_view view() const {
    return owned_ ? std::string_view(storage_) : view_;
  }
  operator std::string_view() const { return view(); }

  const char* data() const { return view().data(); }
  bool empty() const { return view().empty(); }
  size_t size() const { return view().size(); }
  char operator[](size_t i) const { return view()[i]; }
  char back() const { return view().back(); }

  void clear() { Refer(std::string_view()); }

  /// Keeps the first \a size bytes.
  void Cut(size_t size) {
    if (owned_) {
      storage_.resize(size);
    } else {
      view_ = view_.substr(0, size);
    }
  }

  friend bool operator==(const Value& a, std::string_view b) {
    return a.view() == b;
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
