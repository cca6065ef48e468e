// convert/header.cc: the header ("info") line of a ROZ file.
#include "convert/header.h"

namespace convert {

void ReadHeader(const roz::TokenList& SL2, THeader& header) {
  roz::DECSTR(SL2.At(1), header.ROZPOST);

  // A date of exactly 10 bytes is day.month.year whatever its separators;
  // any other value is taken as the year, and the last full date is kept.
  std::string& D = header.ROZROK;
  roz::DECSTR(SL2.At(2), D);
  if (D.size() == 10) {
    header.ROZDATAPT.assign(D, 6, 4);
    header.ROZDATAPT.append(".").append(D, 3, 2).append(".").append(D, 0, 2);
    D.erase(0, 6);
  }

  roz::DECSTR(SL2.At(3), header.ROZAUTOR);
  roz::DECSTR(SL2.At(4), header.ROZOPIS);
}

void WriteHeader(const THeader& header, srj::PropertyList& S,
                 srj::Document& SRJ) {
  S.Clear();
  S.PARAM("post", header.ROZPOST);
  S.PARAM("autor", header.ROZAUTOR);
  S.PARAM("rok", header.ROZROK);
  S.PARAM("ddatap", header.ROZDATAPT);
  S.PARAM("opis", header.ROZOPIS);
  if (!S.empty()) {
    SRJ.AppendLine({"info", S.text()});
    SRJ.AppendLine("");
  }
  SRJ.AppendLine("format\tpunkt\tnazwa\tprz\todj\twlasc");
  SRJ.AppendLine("format\tpociag\tnumer\twlasc");
  SRJ.AppendLine("");
}

}  // namespace convert
