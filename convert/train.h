// convert/train.h: the train record and the reading of a train line.
#ifndef CONVERT_TRAIN_H_
#define CONVERT_TRAIN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "roz/tokenizer.h"
#include "srj/record_writer.h"

namespace convert {

/// A text field of a train record, as the line gives it: every "_" in it
/// stands for a blank and becomes a space when the value is written (the
/// rest of DECSTR, "none" to empty, is done when the field is read). Two
/// changes the record makes are kept as marks and made when the value is
/// written, too: seconds ":00" added to a time, the first letter raised.
///
/// A value read from a line is a view into that line; a value set by the
/// program is held in the field's own storage. Either is followed by
/// srj::kTextSlack bytes that may be read, so that it is copied out in
/// whole steps: a line whose record is written must have them after it.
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
    seconds_ = other.seconds_;
    raise_first_ = other.raise_first_;
    return *this;
  }

  /// Stores a copy of \a text, without marks.
  Value& operator=(std::string_view text) {
    const size_t n = text.size();
    storage_.assign(text);
    storage_.resize(n + srj::kTextSlack);
    data_ = storage_.data();
    size_ = n;
    owned_ = true;
    seconds_ = false;
    raise_first_ = false;
    return *this;
  }

  void assign(std::string_view text) { *this = text; }

  /// Refers to \a size bytes at \a data, which must outlive the use of
  /// this value; clears the marks.
  void Refer(const char* data, size_t size) {
    data_ = data;
    size_ = size;
    owned_ = false;
    seconds_ = false;
    raise_first_ = false;
  }
  void Refer(std::string_view text) { Refer(text.data(), text.size()); }

  /// The bytes as the line gives them: "_" not yet a blank, no marks.
  std::string_view view() const { return std::string_view(data_, size_); }

  /// The value as it is written.
  std::string text() const;

  srj::PaddedText padded() const { return {data_, size_}; }

  const char* data() const { return data_; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  char operator[](size_t i) const { return data_[i]; }
  char back() const { return data_[size_ - 1]; }

  void clear() { Refer(kNothing, 0); }

  /// Keeps the first \a size bytes.
  void Cut(size_t size) { size_ = size; }

  /// ":00" is added when written.
  bool seconds() const { return seconds_; }
  void set_seconds(bool seconds) { seconds_ = seconds; }

  /// The first byte (a letter "a" to "z") is raised when written.
  bool raise_first() const { return raise_first_; }
  void set_raise_first(bool raise) { raise_first_ = raise; }

  friend bool operator==(const Value& a, std::string_view b) {
    return a.text() == b;
  }

 private:
  // The empty value, with room to be read as any other value.
  static constexpr char kNothing[srj::kTextSlack] = {};

  const char* data_ = kNothing;
  size_t size_ = 0;
  std::string storage_;
  bool owned_ = false;
  bool seconds_ = false;
  bool raise_first_ = false;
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
/// marks first letters to raise and times to complete, resolves the carrier
/// and checks the colour range. Throws the list index error for a missing
/// column and the convert error for a bad integer, whichever comes first.
/// The line of \a SL2 must be followed by roz::kLineSlack bytes
/// that may be read, as a line from the reader is.
void ReadTrain(const roz::TokenList& SL2, TPociagROZ& POCIAG);

}  // namespace convert

#endif  // CONVERT_TRAIN_H_
