// convert/train_block.h: the SRJ block of one train.
#ifndef CONVERT_TRAIN_BLOCK_H_
#define CONVERT_TRAIN_BLOCK_H_

#include <string_view>

#include "convert/train.h"
#include "srj/document.h"

namespace convert {

/// Appends the "pociag" line, the from-station, post and to-station lines
/// and an empty line for \a POCIAG at post \a ROZPOST (decoded: it holds
/// no "_"). The values of \a POCIAG are written as Value says.
void WriteTrainBlock(const TPociagROZ& POCIAG, std::string_view ROZPOST,
                     srj::Document& SRJ);

}  // namespace convert

#endif  // CONVERT_TRAIN_BLOCK_H_
