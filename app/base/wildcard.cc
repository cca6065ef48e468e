// app/base/wildcard.cc
#include "app/base/wildcard.h"

#include <algorithm>
#include <utility>

#include "common/utf.h"

namespace app::base {

namespace {

// Replaces wildcard arguments with the file names they match. ExpandWildcards lets SplitWildcard
// decide whether an item qualifies, lists the folder through FileNames, filters with
// MatchesWildcard, sorts, and rebuilds the arguments with MatchedArgument. Matching and sorting
// work on UTF-16, while folders and arguments stay in UTF-8. The offsets in unquoted_wildcards
// index the item's text, so that text must not change before SplitWildcard has read it.
bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The position after the character that begins at \a i.
size_t NextCharacter(std::u16string_view text, size_t i) {
  // A surrogate without its partner counts as one character, so the position still advances.
  const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF &&
                    i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                    text[i + 1] <= 0xDFFF;
  return i + (pair ? 2 : 1);
}

bool SameUnit(char16_t a, char16_t b, const FileNames& names) {
  return a == b || names.Compare(std::u16string_view(&a, 1),
                                 std::u16string_view(&b, 1)) == 0;
}

std::string MatchedArgument(const std::string& folder, std::string name) {
  // With a folder part the argument begins with the folder, so the name's dash needs no cover;
  // without one, -a.txt becomes .\-a.txt.
  if (folder.empty() && !name.empty() && name[0] == '-') {
    return ".\\" + name;
  }
  return folder + name;
}

}  // namespace

std::optional<WildcardArgument> SplitWildcard(const CommandLineItem& item) {
  const std::string& text = item.text;
  if (text.empty() || text[0] == '-') {
    return std::nullopt;
  }
  // A path in the "\\?\" form goes to the system as it is; its "?" is part
  // of the form.
  const size_t start = text.starts_with("\\\\?\\") ? 4 : 0;
  // The pattern starts at 4 in dir\*.c, at 2 in C:*.c and at 0 in *.c.
  size_t pattern_start = text.find_last_of("\\/");
  if (pattern_start != std::string::npos) {
    ++pattern_start;
  } else if (text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == ':') {
    pattern_start = 2;
  } else {
    pattern_start = 0;
  }
  bool has_wildcard = false;
  for (size_t i = start; i < text.size(); ++i) {
    if (!IsWildcard(text[i])) {
      continue;
    }
    // The binary search needs increasing offsets, which the splitter gives by appending them as
    // the text grows. One wildcard that is quoted or in the folder part rejects the whole item,
    // even if others qualify.
    if (i < pattern_start ||
        !std::binary_search(item.unquoted_wildcards.begin(),
                            item.unquoted_wildcards.end(), i)) {
      return std::nullopt;
    }
    has_wildcard = true;
  }
  if (!has_wildcard) {
    return std::nullopt;
  }
  return WildcardArgument{text.substr(0, pattern_start),
                          text.substr(pattern_start)};
}

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name,
                     const FileNames& names) {
  // Matched from the left; on a mismatch the last "*" takes one character
  // more and the rest is tried again from there.
  size_t p = 0;
  size_t n = 0;
  size_t star = std::u16string_view::npos;
  size_t star_end = 0;  // where the run of the last "*" ends
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      // The star first takes nothing; star_end marks where it grows from if the rest fails.
      star = p++;
      star_end = n;
    } else if (p < pattern.size() && pattern[p] == u'?') {
      ++p;
      n = NextCharacter(name, n);
    } else if (p < pattern.size() && SameUnit(pattern[p], name[n], names)) {
      ++p;
      ++n;
    } else if (star != std::u16string_view::npos) {
      // For a*bc against abbc, c fails on the second b, so the star takes the first b and bc is
      // tried again from the second. Going back to the last star is enough, as an earlier one
      // could only leave less of the name to match.
      p = star + 1;
      star_end = NextCharacter(name, star_end);
      n = star_end;
    } else {
      return false;
    }
  }
  // The name is used up, so what is left of the pattern can match only if it is all stars.
  while (p < pattern.size() && pattern[p] == u'*') {
    ++p;
  }
  return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(std::vector<CommandLineItem> items,
                                         const FileNames& names) {
  std::vector<std::string> args;
  for (CommandLineItem& item : items) {
    const std::optional<WildcardArgument> split = SplitWildcard(item);
    std::vector<std::u16string> matches;
    if (split) {
      const std::u16string pattern = common::Utf8ToUtf16(split->pattern);
      for (std::u16string& name : names.Files(split->folder)) {
        if (MatchesWildcard(pattern, name, names)) {
          matches.push_back(std::move(name));
        }
      }
    }
    // Reached both by an item that is not to be expanded and by a pattern without matches;
    // SplitWildcard copied its parts, so the text is still whole to move.
    if (matches.empty()) {
      args.push_back(std::move(item.text));
      continue;
    }
    std::sort(matches.begin(), matches.end(),
              [&names](const std::u16string& a, const std::u16string& b) {
                const int order = names.Order(a, b);
                // The tie-break by units keeps the result independent of the order in which the
                // folder was listed.
                return order != 0 ? order < 0 : a < b;
              });
    for (const std::u16string& name : matches) {
      args.push_back(MatchedArgument(split->folder, common::Utf16ToUtf8(name)));
    }
  }
  return args;
}

}  // namespace app::base
