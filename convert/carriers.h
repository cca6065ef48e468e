// convert/carriers.h: the carrier code at the end of a train category.
#ifndef CONVERT_CARRIERS_H_
#define CONVERT_CARRIERS_H_

#include <string_view>

#include "convert/train.h"

namespace convert {

/// When the first occurrence of \a ASKR in `RODZAJ` is its end, cuts it off
/// and sets `PRZEWOZNIK` to \a ANAZWA.
void PRZEW(TPociagROZ& POCIAG, std::string_view ASKR, std::string_view ANAZWA);

/// Runs PRZEW for every entry of the carrier table, in table order.
void POPRPRZEW(TPociagROZ& POCIAG);

}  // namespace convert

#endif  // CONVERT_CARRIERS_H_
