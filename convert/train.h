// convert/train.h: the train record and the reading of a train line.
#ifndef CONVERT_TRAIN_H_
#define CONVERT_TRAIN_H_

#include <cstdint>
#include <string>

#include "roz/tokenizer.h"

namespace convert {

/// One train as a ROZ train line gives it. One record serves the whole run;
/// every train line assigns every field.
struct TPociagROZ {
  int32_t KOLOR = 0;
  std::string RODZAJ;
  std::string NUMER;
  std::string OPIS;
  std::string NAZWA;
  std::string ODJS;
  std::string PRZYJ;
  std::string TORSTC;
  std::string ODJ;
  std::string PRZYJS;
  std::string STCPOCZ;
  std::string STCKONC;
  std::string INFO;
  std::string LADUNEK;
  std::string UWAGIEKSP;
  std::string TYPPOC;
  std::string RODZAJRJ;
  std::string PPSK;
  std::string PTWR;
  std::string JAZDAZ;
  std::string JAZDADO;
  std::string ODJR;
  std::string VWYJ;
  std::string TORY;
  std::string DNI;
  std::string KURS;
  std::string POSTOJZAM;
  std::string TYPPOST;
  bool BSZL = false;
  std::string PP;
  std::string POM;
  std::string POP;
  std::string OPMMAX;
  std::string OPPMAX;
  std::string NUMER_POPRZ;
  std::string ZWLOKA_POPRZ;
  int32_t HIER = 0;
  std::string AZN;
  std::string STOPS;
  std::string WAIT4;
  std::string SYGNWJ;
  std::string ZESTAW;
  bool TABELA = false;
  bool SEPE = false;
  bool ROZL = false;
  std::string PRZEWOZNIK;
};

/// Fills \a POCIAG from the tokens of a train line, in column order, then
/// raises first letters, completes times, resolves the carrier and checks
/// the colour range. Throws the list index error for a missing column and
/// the convert error for a bad integer, whichever comes first.
void ReadTrain(const roz::TokenList& SL2, TPociagROZ& POCIAG);

}  // namespace convert

#endif  // CONVERT_TRAIN_H_
