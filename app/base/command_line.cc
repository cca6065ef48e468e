// app/base/command_line.cc
#include "app/base/command_line.h"

#include <utility>

namespace app::base {

namespace {

// Splits a command line in one pass over its bytes, tracking whether an item has begun and whether
// quoting is on. An item is finished at an unquoted separator or at the end of the text, and
// SplitCommandLine then keeps just the texts.
bool IsSeparator(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

}  // namespace

std::vector<CommandLineItem> SplitCommandLineItems(
    std::string_view command_line) {
  std::vector<CommandLineItem> items;
  CommandLineItem item;
  bool in_item = false;  // an item has begun, possibly with a quote only
  bool quoted = false;
  const size_t n = command_line.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = command_line[i];
    if (c == '"') {
      in_item = true;
      // Inside quotes the pair does not close them: "a"" b" is one item with the text a b.
      if (i + 1 < n && command_line[i + 1] == '"') {
        ++i;  // the pair is dropped and leaves quoting as it was
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && IsSeparator(c)) {
      if (in_item) {
        items.push_back(std::move(item));
        item = CommandLineItem();
        in_item = false;
      }
    } else {
      if (!quoted && (c == '*' || c == '?')) {
        // The size before the push is the offset the wildcard will take: a"*"* records 2 alone.
        item.unquoted_wildcards.push_back(item.text.size());
      }
      item.text.push_back(c);
      in_item = true;
    }
  }
  // The last item needs no separator after it, and an unclosed quote ends here too.
  if (in_item) {
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> texts;
  for (CommandLineItem& item : SplitCommandLineItems(command_line)) {
    texts.push_back(std::move(item.text));
  }
  return texts;
}

}  // namespace app::base
