// roz/text_decision.cc
#include "roz/text_decision.h"

#include "roz/encoding.h"
#include "roz/line_scan.h"

namespace roz {

size_t TextDecision::Start(std::string_view start) {
  const bool little = start.starts_with("\xFF\xFE");
  if (little || start.starts_with("\xFE\xFF")) {
    text_ = Text::kUtf16;
    utf16_ = std::make_unique<common::Utf16Decoder>(!little);
    return 2;
  }
  return start.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

bool TextDecision::BeginLookAhead(std::string_view cut_line,
                                  std::string_view held) {
  // Every line before the provisional one was ASCII, which reads the same
  // either way: the check starts at that line. Of a cut line, the part
  // dropped was checked as it went by.
  check_ = common::Utf8Check();
  const bool valid =
      (cut_line.empty() || common::IsValidUtf8(cut_line)) && check_.Add(held);
  at_resume_ = check_;
  if (!valid) {
    text_ = Text::kCp1250;
    return false;
  }
  looking_ahead_ = true;
  return true;
}

bool TextDecision::LookAhead(std::string_view piece) {
  if (!check_.Add(piece)) {
    looking_ahead_ = false;
    text_ = Text::kCp1250;
    return false;
  }
  return true;
}

void TextDecision::EndLookAhead() {
  looking_ahead_ = false;
  text_ = check_.Complete() ? Text::kUtf8 : Text::kCp1250;
  // Fed again, the bytes may have changed since they were checked.
  if (text_ == Text::kUtf8 && !keeps_read_ahead_) {
    recheck_ = true;
    check_ = at_resume_;
  }
}

size_t TextDecision::InputFor(size_t room) const {
  // Room for the decoded part and for what Finish may add.
  const size_t most =
      utf16_ != nullptr ? ((room - 3) / 3 - 2) * 2 : room / 3 - 3;
  return most < LineBuffer::kPieceSize ? most : LineBuffer::kPieceSize;
}

char* TextDecision::Transform(std::string_view bytes, char* out) {
  return utf16_ != nullptr ? utf16_->Decode(bytes, out)
                           : repair_->Repair(bytes, out);
}

char* TextDecision::Finish(char* out) {
  return utf16_ != nullptr ? utf16_->Finish(out) : repair_->Finish(out);
}

bool TextDecision::Recheck(std::string_view bytes) {
  return bytes.empty() ? check_.Complete() : check_.Add(bytes);
}

void TextDecision::StartRepair() {
  recheck_ = false;
  repair_ = std::make_unique<common::Utf8Repair>();
}

std::string_view TextDecision::Decode(std::string_view raw,
                                      const LineCut* cut) {
  if (text_ != Text::kCp1250) {
    return raw;
  }
  // A byte gives at most 3 bytes; the conversion copies 4 at a time. Only a
  // line too long for the room there is measured first, so that the room
  // follows the line as converted rather than three times its bytes.
  size_t room = 3 * raw.size() + 4;
  if (room > converted_capacity_) {
    // Of a long line, only the part that the rule keeps.
    if (cut != nullptr) {
      raw = raw.substr(0, cut->KeptEnd(raw));
    }
    const size_t high = CountHighBytes(raw.data(), raw.size());
    if (high == 0) {
      return raw;
    }
    room = raw.size() + 2 * high + 4;
    if (room > converted_capacity_) {
      converted_capacity_ = room < 4096 ? 4096 : room;
      converted_.reset(new char[converted_capacity_ + kLineSlack]);
    }
  }
  return std::string_view(converted_.get(),
                          Cp1250ToUtf8(raw, converted_.get()));
}

void TextDecision::Release() {
  converted_.reset();
  converted_capacity_ = 0;
  repair_.reset();
  recheck_ = false;
}

}  // namespace roz
