#include "ui/access/SpokenText.h"

#include "base/L.h"

#include <algorithm>

namespace SpokenText {
namespace {

constexpr char16_t kDot = u'\u00B7';
constexpr char16_t kDown = u'\u2193';
constexpr char16_t kUp = u'\u2191';
constexpr char16_t kChevron = u'\u203A';

// The regional indicators that pair into a flag (U+1F1E6 to U+1F1FF), the
// black flag that opens a subdivision's flag, and the tags that name it.
bool flagPart(char32_t c) {
  return (c >= 0x1F1E6 && c <= 0x1F1FF) || c == 0x1F3F4 || (c >= 0xE0020 && c <= 0xE007F);
}

// A middle dot between fields has a blank beside it; one inside a word
// ("让·雅克") is part of the name.
bool separatingDot(const QString& text, qsizetype at) {
  const bool before = at == 0 || text.at(at - 1).isSpace();
  const bool after = at + 1 >= text.size() || text.at(at + 1).isSpace();
  return before || after;
}

enum class Way { none, down, up };

class Parts {
 public:
  void add(QChar c) {
    // A name is one line: a break or a tab in a text from the core is a
    // blank, and a glyph left out must not leave two blanks behind.
    if (c.isSpace()) {
      if (part_.isEmpty() || part_.endsWith(u' ')) return;
      c = u' ';
    }
    part_ += c;
  }
  void addPair(QChar high, QChar low) {
    part_ += high;
    part_ += low;
  }
  void close(Way next = Way::none) {
    const QString figure = part_.trimmed();
    if (way_ == Way::down && !figure.isEmpty()) {
      parts_.append(L::format("下载 %s", figure));
    } else if (way_ == Way::up && !figure.isEmpty()) {
      parts_.append(L::format("上传 %s", figure));
    } else if (!figure.isEmpty()) {
      parts_.append(figure);
    }
    part_.clear();
    way_ = next;
  }
  const QStringList& all() const { return parts_; }

 private:
  QStringList parts_;
  QString part_;
  Way way_ = Way::none;
};

}  // namespace

QString separator() {
  switch (L::current()) {
    case L::Lang::ja:
      return QStringLiteral("\u3001");
    case L::Lang::zh:
    case L::Lang::zhHant:
      return QStringLiteral("\uFF0C");
    case L::Lang::en:
      break;
  }
  return QStringLiteral(", ");
}

QString bounded(QString text, qsizetype limit) {
  if (text.size() <= limit) return text;
  qsizetype end = std::max<qsizetype>(1, limit);
  if (text.at(end - 1).isHighSurrogate()) --end;
  text.truncate(end);
  return text + QChar(0x2026);
}

QString of(const QString& shown) {
  // Only the start is said: a megabyte is cut before it is walked. The words
  // put in for glyphs are longer than the glyphs, so a little more is read.
  const QString text = shown.size() > 2 * kMaxLength ? bounded(shown.left(2 * kMaxLength)) : shown;
  Parts parts;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
      if (!flagPart(code)) parts.addPair(c, text.at(i + 1));
      ++i;
      continue;
    }
    if (c == kDot && separatingDot(text, i)) {
      parts.close();
    } else if (c == kDown || c == kUp) {
      parts.close(c == kDown ? Way::down : Way::up);
    } else if (c != kChevron && c != QChar(0xFE0F)) {
      parts.add(c);
    }
  }
  parts.close();
  return bounded(parts.all().join(separator()));
}

namespace {

// How long the parts are once each is cut to `cap` (and its ellipsis), and
// the separators between them.
qsizetype joinedLength(const QList<qsizetype>& lengths, qsizetype cap, qsizetype separator) {
  qsizetype total = separator * (lengths.size() - 1);
  for (const qsizetype length : lengths) total += length > cap ? cap + 1 : length;
  return total;
}

// The longest a part may stay so that all of them fit the bound together:
// at most kPartLength, less when there are many long parts.
qsizetype partCap(const QList<qsizetype>& lengths, qsizetype separator) {
  qsizetype low = 1;
  qsizetype high = kPartLength;
  if (joinedLength(lengths, high, separator) <= kMaxLength) return high;
  while (low < high) {
    const qsizetype mid = (low + high + 1) / 2;
    if (joinedLength(lengths, mid, separator) <= kMaxLength) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

}  // namespace

QString join(const QStringList& parts) {
  const QString between = separator();
  QStringList said;
  QList<qsizetype> lengths;
  for (const QString& part : parts) {
    // Parts beyond this many would be cut anyway, each to nothing.
    if (said.size() * (between.size() + 2) > kMaxLength) break;
    QString one = of(part);
    if (one.isEmpty()) continue;
    lengths.append(one.size());
    said.append(std::move(one));
  }
  if (said.isEmpty()) return QString();
  // A long free text (a subject, a title) is cut before the short fields
  // after it (a status, a date), so that they are always said.
  const qsizetype cap = partCap(lengths, between.size());
  for (QString& one : said) one = bounded(std::move(one), cap);
  return bounded(said.join(between));
}

}  // namespace SpokenText
