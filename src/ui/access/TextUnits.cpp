#include "ui/access/TextUnits.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

namespace TextUnits {
namespace {

enum class Kind { character, word, sentence };

// One ICU iterator per kind and thread, made once (making one loads its
// rules), pointed at the text for one question and let go of after it.
class Breaks {
 public:
  Breaks(Kind kind, const QString& text) : iterator_(cached(kind)) {
    UErrorCode status = U_ZERO_ERROR;
    // A view of the text, not a copy: a label can hold a megabyte.
    UText* view = utext_openUChars(nullptr, reinterpret_cast<const UChar*>(text.utf16()),
                                   text.size(), &status);
    if (iterator_ && U_SUCCESS(status)) iterator_->setText(view, status);
    utext_close(view);
    if (U_FAILURE(status)) iterator_ = nullptr;
    length_ = int(text.size());
  }
  ~Breaks() {
    if (iterator_) iterator_->setText(icu::UnicodeString());
  }
  Breaks(const Breaks&) = delete;
  Breaks& operator=(const Breaks&) = delete;

  bool usable() const { return iterator_ != nullptr; }
  int length() const { return length_; }

  // The start of the piece that holds `offset` (0 <= offset < length).
  int startOf(int offset) const {
    if (iterator_->isBoundary(offset)) return offset;
    const int before = iterator_->preceding(offset);
    return before == icu::BreakIterator::DONE ? 0 : before;
  }
  // The break after `offset`, or the end.
  int after(int offset) const {
    const int next = iterator_->following(offset);
    return next == icu::BreakIterator::DONE ? length_ : next;
  }
  // The break before `offset`, or -1 at the start.
  int before(int offset) const {
    const int previous = iterator_->preceding(offset);
    return previous == icu::BreakIterator::DONE ? -1 : previous;
  }
  // Whether a word (letters, digits, kana, ideographs) starts at the break
  // `offset`, rather than blanks or marks.
  bool wordAt(int offset) const {
    if (offset >= length_) return false;
    if (iterator_->following(offset) == icu::BreakIterator::DONE) return false;
    // The status of the break just found is that of the piece it ends.
    return iterator_->getRuleStatus() >= UBRK_WORD_NONE_LIMIT;
  }

 private:
  static icu::BreakIterator* cached(Kind kind) {
    thread_local std::unique_ptr<icu::BreakIterator> made[3];
    std::unique_ptr<icu::BreakIterator>& slot = made[int(kind)];
    if (slot) return slot.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& root = icu::Locale::getRoot();
    switch (kind) {
      case Kind::character:
        slot.reset(icu::BreakIterator::createCharacterInstance(root, status));
        break;
      case Kind::word:
        slot.reset(icu::BreakIterator::createWordInstance(root, status));
        break;
      case Kind::sentence:
        slot.reset(icu::BreakIterator::createSentenceInstance(root, status));
        break;
    }
    if (U_FAILURE(status)) slot.reset();
    return slot.get();
  }

  icu::BreakIterator* iterator_;
  int length_ = 0;
};

// A character, or a sentence: ICU's piece as it is.
Span piece(const QString& text, Kind kind, int offset) {
  const Breaks breaks(kind, text);
  if (!breaks.usable()) return {offset, offset + 1};
  const int start = breaks.startOf(offset);
  return {start, breaks.after(start)};
}

// How many breaks a word's piece reaches over marks and blanks on either
// side: a text of a megabyte of dots is cut into pieces this long, rather
// than walked whole for every question.
constexpr int kMostBreaks = 256;

// From the start of the word at or before `offset` to the start of the next
// word. Both walks end at an end of the text (the breaks run out there) or
// after kMostBreaks breaks; the piece always holds `offset`.
Span word(const QString& text, int offset) {
  const Breaks breaks(Kind::word, text);
  if (!breaks.usable()) return {0, int(text.size())};
  int start = breaks.startOf(offset);
  for (int steps = 0; start > 0 && !breaks.wordAt(start) && steps < kMostBreaks; ++steps)
    start = std::max(0, breaks.before(start));
  int end = breaks.after(offset);
  for (int steps = 0; end < breaks.length() && !breaks.wordAt(end) && steps < kMostBreaks; ++steps)
    end = breaks.after(end);
  return {start, end};
}

bool lineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

// From after the line break before `offset` to after the next one ("\r\n" is
// one break).
Span line(const QString& text, int offset) {
  const int length = int(text.size());
  int start = offset;
  if (start > 0 && text.at(start - 1) == u'\r' && text.at(start) == u'\n') --start;
  while (start > 0 && !lineBreak(text.at(start - 1))) --start;
  int end = offset;
  while (end < length && !lineBreak(text.at(end))) ++end;
  if (end < length) {
    const bool crlf = text.at(end) == u'\r' && end + 1 < length && text.at(end + 1) == u'\n';
    end += crlf ? 2 : 1;
  }
  return {start, end};
}

// The piece that holds `offset`; at the end, the last piece (no character).
Span at(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
  const int length = int(text.size());
  if (length == 0 || offset < 0 || offset > length) return {};
  if (boundary == QAccessible::CharBoundary && offset == length) return {};
  const int inside = std::min(offset, length - 1);
  switch (boundary) {
    case QAccessible::CharBoundary:
      return piece(text, Kind::character, inside);
    case QAccessible::WordBoundary:
      return word(text, inside);
    case QAccessible::SentenceBoundary:
      return piece(text, Kind::sentence, inside);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary:
      return line(text, inside);
    case QAccessible::NoBoundary:
      break;
  }
  return {0, length};
}

}  // namespace

int resolve(int offset, int length, int caret) {
  if (offset == -2) offset = caret;
  if (offset == -1) offset = length;
  return offset < 0 || offset > length ? -1 : offset;
}

Span find(const QString& text, Side side, int offset, QAccessible::TextBoundaryType boundary) {
  const int length = int(text.size());
  if (offset < 0 || offset > length) return {};
  const Span here = at(text, offset, boundary);
  switch (side) {
    case Side::at:
      return here;
    case Side::before: {
      // At the end no character stands; the one before is the last.
      const int start = here.none() ? offset : here.start;
      return start > 0 ? at(text, start - 1, boundary) : Span{};
    }
    case Side::after:
      return !here.none() && here.end < length ? at(text, here.end, boundary) : Span{};
  }
  return {};
}

QString answer(const QString& text, int caret, Side side, int offset,
               QAccessible::TextBoundaryType boundary, int* start, int* end) {
  const Span span = find(text, side, resolve(offset, int(text.size()), caret), boundary);
  *start = span.start;
  *end = span.end;
  return span.none() ? QString() : text.mid(span.start, span.end - span.start);
}

}  // namespace TextUnits
