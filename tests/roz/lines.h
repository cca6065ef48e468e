// tests/roz/lines.h: the lines of a list as strings, for comparisons.
#ifndef TESTS_ROZ_LINES_H_
#define TESTS_ROZ_LINES_H_

#include <string>
#include <vector>

#include "roz/line_list.h"

namespace roz {

inline std::vector<std::string> Lines(const LineList& list) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < list.size(); ++i)
    lines.emplace_back(list.Line(i));
  return lines;
}

}  // namespace roz

#endif  // TESTS_ROZ_LINES_H_
