// roz/line_reader.h: the lines of a ROZ file fed by its caller.
#ifndef ROZ_LINE_READER_H_
#define ROZ_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/want.h"
#include "roz/line_buffer.h"
#include "roz/text_decision.h"

namespace roz {

/// Takes a ROZ file in pieces from its caller and hands out its lines as
/// UTF-8, each as soon as its end is there. CR LF, a lone CR and a lone LF
/// each end one line (so LF CR gives an empty line between); a break at the
/// very end gives no empty last line; NUL and every other byte are line
/// content. Every split of the file into pieces gives the same lines.
///
/// The text (roz::TextDecision): after FF FE or FE FF the UTF-16 text is
/// decoded; after EF BB BF the mark is dropped. A file without a UTF-16
/// mark is UTF-8 when all of it (after the mark) is valid UTF-8, and
/// Windows-1250 otherwise, every line of it. That is settled only when a
/// line holds a byte of 0x80 or above (provisional): Settle then checks the
/// rest of the file as the caller goes on feeding it, and, once that is
/// settled, asks for the bytes after those it holds again
/// (common::Want::kRestart), or, when the caller cannot go back, hands on
/// the bytes it kept. When the look-ahead reached the end, the file ends
/// there for the reader: bytes fed beyond are not read. The bytes of a
/// UTF-8 file fed again are checked as they pass, since the file may have
/// changed meanwhile: from the first that fails on, every byte that begins
/// no valid character gives U+FFFD. The lines are valid UTF-8 whatever
/// happens to the file.
///
/// Use: feed a piece (Feed, or Buffer and Filled), then take lines with
/// Next until it says false; at the end of the file call End and take the
/// rest. want() says what the reader needs next.
class LineReader {
 public:
  /// \a cut: the rule for over-long lines (roz::LineCut), or none.
  explicit LineReader(const LineCut* cut = nullptr) : cut_(cut), lines_(cut) {}

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// The caller cannot feed pieces again from an earlier offset (a pipe):
  /// the bytes read ahead are kept instead. Before the first piece.
  void set_keeps_read_ahead(bool keep) { text_.set_keeps_read_ahead(keep); }

  /// Takes \a piece, which stays valid until Next says false: it is read
  /// from where it lies, a part at a time.
  void Feed(std::string_view piece);

  /// Where the next bytes may be written in place of a Feed; \a *room is
  /// set to how many (at least 1). The bytes of a plain text go straight
  /// into the line buffer. Valid until the next call of a member.
  char* Buffer(size_t* room);

  /// Takes the \a size bytes written at Buffer.
  void Filled(size_t size);

  /// The file ends after the bytes fed so far (unless want() then asks for
  /// a restart). Next then hands out its last line.
  void End();

  /// What the reader needs once Next says false.
  common::Want want() const;

  /// The next line; false when the bytes fed so far complete no more (or
  /// the file is at its end, or a provisional line waits for Settled). The
  /// view stays valid until the next call of a member; kLineSlack bytes
  /// after it may be read.
  bool Next(std::string_view& line);

  /// Passes over lines that hold nothing but spaces, at least where they
  /// come many in a row, counting them. Optional: Next hands them out too.
  void SkipBlankLines();

  /// Number (from 1) of the line handed out last.
  int64_t number() const { return lines_.number(); }

  /// True when the line handed out last holds a byte of 0x80 or above and
  /// the encoding of the file is not settled yet: the line is then given
  /// as read, which is its UTF-8 reading.
  bool provisional() const { return provisional_; }

  /// Starts settling the encoding for the provisional line handed out last;
  /// Settled tells when that is done.
  void Settle();

  /// True once the encoding is settled, with \a line the provisional line
  /// as it then reads. Until then the reader takes pieces only to read
  /// ahead, and Next says false.
  bool Settled(std::string_view& line);

  /// Gives the buffers back; the reader takes nothing more.
  void Close();

  /// Sizes of the reused buffers, for tests.
  size_t buffer_capacity() const { return lines_.capacity(); }
  size_t converted_capacity() const { return text_.converted_capacity(); }

 private:
  // Moves the next part of the bytes fed into the line buffer; false when
  // there is none.
  bool Fill();
  // Settles the text from the first bytes (a byte order mark); false while
  // fewer than 3 have come.
  bool StartText();
  // The bytes of a file read again no longer pass the check: the repair
  // starts with the character left open before them.
  void StartRepair();
  // A line too long for the buffer is cut: what was dropped of it may
  // settle the encoding.
  void NoteDropped();
  // The look-ahead has settled the text: the bytes after those held come
  // again, from the caller or from those kept.
  void Resolve();
  // Trims a piece at the end the file has for this reader.
  std::string_view Limited(std::string_view piece);
  char* Scratch(size_t size);

  const LineCut* cut_;
  LineBuffer lines_;
  TextDecision text_;
  bool provisional_ = false;
  bool settling_ = false;
  std::string_view raw_line_;  // the last line as held
  bool raw_cut_ = false;       // it was cut

  bool started_ = false;
  std::string start_;         // the first bytes, until a mark can be told
  std::string_view pending_;  // bytes fed, not in the line buffer yet
  char* direct_ = nullptr;    // Buffer gave the line buffer itself
  std::unique_ptr<char[]> scratch_;
  size_t scratch_capacity_ = 0;
  std::string kept_;  // bytes kept for the caller: read ahead, or
                      // to be repaired

  uint64_t fed_ = 0;             // where the bytes fed so far end
  uint64_t limit_ = UINT64_MAX;  // where the file ends, once looked ahead
  uint64_t resume_ = 0;          // where the bytes held end, looking ahead
  bool restart_ = false;         // the caller is to feed again from fed_
  bool ended_ = false;           // no bytes come after pending_
  bool marked_end_ = false;      // the line buffer knows it
};

}  // namespace roz

#endif  // ROZ_LINE_READER_H_
