// convert/carriers.h: the carrier code at the end of a train category.
#ifndef CONVERT_CARRIERS_H_
#define CONVERT_CARRIERS_H_

#include <span>
#include <string_view>

#include "convert/train.h"

namespace convert {

/// An entry of the carrier table: a category that ends in \a code is a
/// train of the carrier \a name.
struct Carrier {
  std::string_view code;
  std::string_view name;
};

/// The carrier table, in the order POPRPRZEW tries it.
std::span<const Carrier> CarrierTable();

/// When the first occurrence of \a ASKR in `RODZAJ` is its end, cuts it off
/// and sets `PRZEWOZNIK` to \a ANAZWA.
void PRZEW(TPociagROZ& POCIAG, std::string_view ASKR, std::string_view ANAZWA);

/// Runs PRZEW for every entry of the carrier table, in table order.
void POPRPRZEW(TPociagROZ& POCIAG);

}  // namespace convert

#endif  // CONVERT_CARRIERS_H_
