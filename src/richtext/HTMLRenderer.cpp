/*
 * Reads HTML in one pass and builds a tree of paragraphs, boxes and rules under root, or a flat
 * list of runs in inline mode. run() feeds the tokens of tokenize() to text(), open() and close().
 * Open elements live on stack_, with boxes_ and depths_ growing and shrinking in step with it.
 * Text gathers in the paragraph cur_, created by ensure() when first needed and handed to the
 * innermost box by flush(), so a flush must come before the stack changes boxes. An optional
 * budget is spent along the way, and once it is exceeded stopped_ ends the reading.
 */
#include "richtext/HTMLRenderer.h"

#include "base/TextBounds.h"
#include "richtext/HTML.h"
#include "richtext/HTMLStrings.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace HTMLStrings;

namespace {

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiAlnum(QChar c) {
  return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}
bool isAttrNameChar(QChar c) {
  return isAsciiLetter(c) || c == u'-';
}

QSet<QString> nameSet(std::initializer_list<const char*> names) {
  QSet<QString> set;
  for (const char* n : names) set.insert(QString::fromLatin1(n));
  return set;
}

// A heading name: "h" and one digit; the digit, else -1.
int headingDigit(const QString& name) {
  // "h3" gives 3 and "hr" gives -1. Any digit passes, so open() checks for one above 0 before
  // using it.
  if (name.size() != 2 || name[0] != u'h' || !name[1].isDigit()) return -1;
  return name[1].digitValue();
}

// Expects n of 1 or more. Digits above 6 share the last factor. At a base size of 14, a level 1
// heading is 14 * 1.5 = 21.
qreal headingFactor(int n) {
  static const qreal factors[] = {1.5, 1.35, 1.2, 1.1, 1.0, 0.95};
  return factors[std::min(n, 6) - 1];
}

// Calls the sink with each attribute (name as written, raw value) in order, the
// way the attribute expression name\s*=\s*("..."|'...'|[^\s>]+) matches them.
template <typename Sink>
void forEachAttribute(const QString& a, Sink&& sink) {
  // The sink returns true to stop. For a="x>y" b=1 it gets a with x>y, then b with 1.
  const qsizetype n = a.size();
  qsizetype i = 0;
  while (i < n) {
    if (!isAttrNameChar(a[i])) {
      ++i;
      continue;
    }
    const qsizetype nameStart = i;
    while (i < n && isAttrNameChar(a[i])) ++i;
    const qsizetype nameEnd = i;
    qsizetype k = nameEnd;
    while (k < n && a[k].isSpace()) ++k;
    // A name without a value is passed over. At least one character of it has been consumed, so
    // the loop moves on.
    if (k >= n || a[k] != u'=') continue;
    ++k;
    while (k < n && a[k].isSpace()) ++k;
    if (k >= n || a[k] == u'>') continue;
    const QChar q = a[k];
    if (q == u'"' || q == u'\'') {
      const qsizetype close = a.indexOf(q, k + 1);
      // Without a closing quote the value is read as an unquoted one, with the opening quote as
      // its first character.
      if (close >= 0) {
        i = close + 1;
        if (sink(a.mid(nameStart, nameEnd - nameStart), a.mid(k + 1, close - k - 1))) return;
        continue;
      }
    }
    qsizetype e = k;
    while (e < n && !a[e].isSpace() && a[e] != u'>') ++e;
    i = e;
    if (sink(a.mid(nameStart, nameEnd - nameStart), a.mid(k, e - k))) return;
  }
}

}  // namespace

HTMLRun HTMLRun::makeText(const QString& text, const HTMLStyle& style) {
  HTMLRun run;
  run.kind = Kind::text;
  run.text = text;
  run.style = style;
  // A run that kept its chip and was then stored in that chip would form a cycle of shared
  // pointers that is never freed.
  run.style.box = nullptr;
  run.style.chip.reset();
  return run;
}

HTMLRun HTMLRun::makeChip(std::shared_ptr<HTMLChip> chip) {
  HTMLRun run;
  run.kind = Kind::chip;
  run.chip = std::move(chip);
  return run;
}

HTMLRun HTMLRun::lineBreak() {
  HTMLRun run;
  run.kind = Kind::lineBreak;
  return run;
}

// Names that end the running paragraph, both when they open and when they close.
bool HTMLRenderer::isBlock(const QString& name) {
  static const QSet<QString> set =
      nameSet({"p",       "div",    "h1",     "h2",         "h3",  "h4",    "h5", "h6",
               "li",      "ul",     "ol",     "blockquote", "pre", "table", "tr", "section",
               "article", "header", "footer", "center",     "dl",  "dt",    "dd", "hr"});
  return set.contains(name);
}

// Elements whose whole content is dropped, not just the tag; run() counts how many are open.
bool HTMLRenderer::isHidden(const QString& name) {
  static const QSet<QString> set = nameSet({"script", "style", "head", "title", "iframe", "object",
                                            "svg", "template", "noscript", "select", "textarea"});
  return set.contains(name);
}

// Elements without content or closing tag. They never go on the stack, where nothing would close
// them again.
bool HTMLRenderer::isVoid(const QString& name) {
  static const QSet<QString> set =
      nameSet({"br", "img", "hr", "input", "meta", "link", "wbr", "source", "col", "area", "base",
               "embed", "param", "track"});
  return set.contains(name);
}

// Names whose closing tag leaves a gap below the block just finished.
bool HTMLRenderer::spaced(const QString& name) {
  static const QSet<QString> set = nameSet({"p", "ul", "ol", "blockquote", "pre", "table"});
  return set.contains(name) || headingDigit(name) >= 0;
}

// The first entry of the three stacks is the base style, the root box and depth 0. popTo() never
// removes it, so back() on them is valid throughout.
HTMLRenderer::HTMLRenderer(qreal size, qreal lineHeight, bool inlineMode)
    : root(std::make_shared<HTMLNode>(HTMLNode::Kind::box)),
      baseSize(size),
      baseLine(lineHeight),
      inlineMode(inlineMode) {
  HTMLStyle base;
  base.size = baseSize;
  base.lineHeight = baseLine;
  stack_.push_back(base);
  boxes_.push_back(root.get());
  depths_.push_back(0);
}

// Splits the text into tokens that follow one another without gaps, and passes them on in order.
// `halt` may be null; otherwise it is read before each token, so the sink can stop the reading by
// setting it.
void HTMLRenderer::tokenize(const QString& text, const std::function<void(const Token&)>& sink,
                            const bool* halt) {
  const qsizetype n = text.size();
  // Knowing the last "-->" tells at once whether a comment can be closed at all. Otherwise many
  // unclosed "<!--" would each cause a search to the end of the text.
  const qsizetype lastCommentEnd = text.lastIndexOf(QLatin1String("-->"));

  // The attribute part of a tag runs over plain characters and quoted strings
  // up to the first ">" between them. Where that walk from a position ends
  // depends on the position alone, so walks are remembered by position; with
  // the table of the next special character this keeps hostile input (many
  // "<" without ">", unbalanced quotes) linear. The tables cover a start of
  // the text that grows as the walks reach further, so that a reader who
  // stops early pays for the part it read.
  std::vector<qint32> nextSpecial;
  // For a special character, the position of the ">" that ends a walk from there; -1 if there is
  // none, -2 if it has not been walked yet.
  std::vector<qint32> walkEnd;
  const auto isSpecial = [&text](qsizetype i) {
    const QChar c = text[i];
    return c == u'>' || c == u'"' || c == u'\'';
  };
  // Extends both tables so that index k is covered. nextSpecial[i] is the first special character
  // at or after i, or n. A covered stretch ends on a special character or at n, so entries filled
  // earlier never need correcting. Doubling the reach keeps the cost of growing proportional to
  // the text read.
  const auto cover = [&](qsizetype k) {
    const auto from = qsizetype(nextSpecial.size());
    if (k < from) return;
    // To the first special character at or after k (and at least twice as
    // far as before), every position at once.
    qsizetype stop = std::max(k, 2 * from);
    while (stop < n && !isSpecial(stop)) ++stop;
    const qsizetype end = std::min(stop, n) + 1;
    nextSpecial.resize(size_t(end));
    walkEnd.resize(size_t(end), -2);
    auto next = qint32(std::min(stop, n));
    for (qsizetype i = end - 1; i >= from; --i) {
      if (i < n && isSpecial(i)) next = qint32(i);
      nextSpecial[size_t(i)] = next;
    }
  };
  std::vector<qint32> visited;
  // Returns the position of the ">" that ends a tag whose attributes start at k, or -1. In <a
  // b="x>y"> the walk starts at 2, meets the quote at 5, jumps behind its partner at 9 and ends at
  // 10; the ">" at 7 lies inside the quotes and is passed over.
  const auto walk = [&](qsizetype k) -> qsizetype {
    visited.clear();
    qsizetype result = -1;
    while (true) {
      cover(k);
      k = nextSpecial[size_t(k)];
      if (k >= n) break;
      if (walkEnd[size_t(k)] != -2) {
        result = walkEnd[size_t(k)];
        break;
      }
      visited.push_back(qint32(k));
      if (text[k] == u'>') {
        result = k;
        break;
      }
      const qsizetype close = text.indexOf(text[k], k + 1);
      // A quote that is never closed means no end of tag, so the "<" will be shown as text.
      if (close < 0) break;
      k = close + 1;
    }
    // The special characters met on the way lead to the same end, so the result is stored for them
    // all and a later walk that reaches one stops there.
    for (const qint32 v : visited) walkEnd[size_t(v)] = qint32(result);
    return result;
  };

  qsizetype pos = 0;
  while (pos < n && !(halt && *halt)) {
    Token t;
    t.start = pos;
    if (text[pos] != u'<') {
      qsizetype end = text.indexOf(u'<', pos);
      if (end < 0) end = n;
      t.kind = Token::Kind::text;
      t.length = end - pos;
      sink(t);
      pos = end;
      continue;
    }
    // The end has to start at least four characters in, so the dashes of "<!--" cannot serve as
    // its closing ones too. The test also guarantees that the search below finds something.
    if (lastCommentEnd >= pos + 4 && QStringView(text).mid(pos, 4) == QLatin1String("<!--")) {
      const qsizetype end = text.indexOf(QLatin1String("-->"), pos + 4);
      t.kind = Token::Kind::comment;
      t.length = end + 3 - pos;
      sink(t);
      pos = end + 3;
      continue;
    }
    qsizetype j = pos + 1;
    const bool closing = j < n && text[j] == u'/';
    if (closing) ++j;
    // A name must begin with a letter right after "<" or "</". In "a < b" it does not, so the "<"
    // becomes a token of its own and reading goes on with the character after it.
    if (j < n && isAsciiLetter(text[j])) {
      const qsizetype nameStart = j;
      while (j < n && isAsciiAlnum(text[j])) ++j;
      const qsizetype gt = walk(j);
      if (gt >= 0) {
        t.kind = Token::Kind::tag;
        t.closing = closing;
        t.name = text.mid(nameStart, j - nameStart);
        t.attrs = text.mid(j, gt - j);
        t.length = gt + 1 - pos;
        sink(t);
        pos = gt + 1;
        continue;
      }
    }
    t.kind = Token::Kind::lessThan;
    t.length = 1;
    sink(t);
    pos += 1;
  }
}

// Runs the whole conversion; the result is in root, or in inlineRuns in inline mode. Text without
// tags is turned into HTML first, so both kinds take the same path below.
void HTMLRenderer::run(const QString& html) {
  QString src = html;
  if (!hasTag(src)) {
    // Plain text shows a character for each of its own (blanks collapse):
    // a start twice the budget is more than is ever shown.
    if (budget && src.size() > 2 * *budget + 2) {
      // Cut before the escaping below, which makes the text longer and would spoil the count. With
      // a budget of 500 at most about 1002 characters are looked at.
      src.truncate(TextBounds::cutPoint(src, 2 * *budget + 2));
      sourceCut_ = true;
    }
    src = src.trimmed();
    // The ampersand goes first, or those of the entities added next would be escaped again.
    // Likewise "\r\n" is reduced before line feeds become breaks, so that no carriage return is
    // left behind.
    src.replace(u'&', QLatin1String("&amp;"));
    src.replace(u'<', QLatin1String("&lt;"));
    src.replace(u'>', QLatin1String("&gt;"));
    src.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    src.replace(u'\n', QLatin1String("<br>"));
  }
  tokenize(
      src,
      [&](const Token& t) {
        switch (t.kind) {
          case Token::Kind::comment:
            return;
          case Token::Kind::lessThan:
            if (hidden_ == 0) text(QStringLiteral("<"));
            return;
          case Token::Kind::text:
            if (hidden_ == 0) text(HTML::decode(src.mid(t.start, t.length)));
            return;
          case Token::Kind::tag:
            break;
        }
        const QString name = t.name.toLower();
        // Openings are counted because hidden elements can be nested; one counter serves all their
        // names. A tag ending in "/>" has no content to hide, and a stray closing tag cannot take
        // the count below zero.
        if (isHidden(name)) {
          if (t.closing) {
            if (hidden_ > 0) --hidden_;
          } else if (!QStringView(src).mid(t.start, t.length).endsWith(QLatin1String("/>"))) {
            ++hidden_;
          }
          return;
        }
        if (hidden_ > 0) return;
        // A closing "br" is treated as an opening one, so it still breaks the line.
        if (!t.closing)
          open(name, t.attrs);
        else if (name == u"br")
          open(name, QString());
        else
          close(name);
      },
      &stopped_);
  // Chips of elements never closed still hold their text: place them rather
  // than lose it. The last paragraph ends while those elements are still
  // open, so it lands inside the box of an element that was never closed.
  for (size_t i = stack_.size() - 1; i >= 1; --i)
    if (stack_[i].ownsChip && stack_[i].chip) placeChip(stack_[i].chip);
  // After the chips are placed and before the flush, so the ellipsis becomes the last thing in the
  // last paragraph.
  if (stopped_ || sourceCut_) endWithEllipsis();
  flush();
  popTo(1);
}

// Adds a cost and says whether reading may go on. Reaching the budget exactly is allowed, passing
// it is not: with 95 of 100 spent, a cost of 5 succeeds and any further cost stops. Once stopped
// it stays false. Without a budget nothing is counted.
bool HTMLRenderer::spend(qsizetype cost) {
  if (stopped_) return false;
  if (!budget) return true;
  spent_ += cost;
  if (spent_ > *budget) stopped_ = true;
  return !stopped_;
}

// Uses the base style at the bottom of the stack, so the ellipsis is not bold, coloured or part of
// a link because the text before it was. If no paragraph is open it gets one of its own.
void HTMLRenderer::endWithEllipsis() {
  if (inlineMode) return;
  if (!cur_) {
    cur_ = std::make_shared<HTMLNode>(HTMLNode::Kind::paragraph);
    cur_->size = baseSize;
  }
  cur_->runs.append(HTMLRun::makeText(QString(QChar(0x2026)), stack_.front()));
}

// An element without a box repeats its parent's box and depth, so the innermost box is at the top
// without a search. The style is moved last because the lines before still read it.
void HTMLRenderer::push(HTMLStyle style) {
  openCount_[style.tag] += 1;
  boxes_.push_back(style.box ? style.box : boxes_.back());
  depths_.push_back(style.box ? depths_.back() + 1 : depths_.back());
  stack_.push_back(std::move(style));
}

// Removes the entries from `index` up, but never the base entry, and keeps openCount_ in
// agreement. Names that reach zero are erased, so the map holds only elements that are open.
void HTMLRenderer::popTo(size_t index) {
  while (stack_.size() > std::max<size_t>(index, 1)) {
    auto it = openCount_.find(stack_.back().tag);
    if (it != openCount_.end() && --(*it) <= 0) openCount_.erase(it);
    stack_.pop_back();
    boxes_.pop_back();
    depths_.pop_back();
  }
}

// Handles an opening tag: some names act at once and return, the others get a style derived from
// their parent's and go on the stack. The attributes are the raw text between name and ">".
void HTMLRenderer::open(const QString& name, const QString& attrs) {
  if (name == u"br") {
    if (inlineMode) {
      text(QStringLiteral(" "));
    } else {
      // ensure() leaves cur_ set even when it uses up the budget, so the next line can rely on it.
      ensure();
      cur_->runs.append(HTMLRun::lineBreak());
    }
    return;
  }
  if (name == u"img") {
    // Only the alternative text is shown for an image, and it goes through text() like any other,
    // so it is collapsed and counted.
    const auto alt = attrValue(attrs, QStringLiteral("alt"));
    if (alt && !trimBlanks(*alt).isEmpty()) text(*alt);
    return;
  }
  if (name == u"hr") {
    // The paragraph before has to be in the box first, or the rule would come out above it.
    flush();
    if (inlineMode || !spend(kBlockCost)) return;
    innermostBox()->children.push_back(std::make_shared<HTMLNode>(HTMLNode::Kind::rule));
    return;
  }
  if (isBlock(name)) flush();
  if (isVoid(name)) return;

  // Formatting is inherited by copying the parent. The four members reset next belong to one
  // element only. The chip stays inherited on purpose: text of elements inside a chip must reach
  // that chip, while ownsChip tells who places it.
  HTMLStyle st = stack_.back();
  st.tag = name;
  st.noBullet = false;
  st.box = nullptr;
  st.ownsChip = false;

  if (name == u"b" || name == u"strong" || name == u"th") {
    st.bold = true;
  } else if (name == u"i" || name == u"em" || name == u"cite" || name == u"var") {
    st.italic = true;
  } else if (name == u"u" || name == u"ins") {
    st.underline = true;
  } else if (name == u"s" || name == u"del" || name == u"strike") {
    st.strike = true;
  } else if (name == u"code" || name == u"kbd" || name == u"samp" || name == u"tt") {
    st.mono = true;
  } else if (name == u"pre") {
    st.mono = true;
    ++pre_;
  } else if (name == u"small") {
    // Relative to the inherited size, so nesting multiplies: from 14, one level gives 11.9.
    st.size *= 0.85;
  } else if (name == u"big") {
    st.size *= 1.2;
  } else if (name == u"blockquote") {
    st.muted = true;
    ++quote_;
  } else if (name == u"a") {
    st.href = HTML::resolve(attrValue(attrs, QStringLiteral("href")), linkBase);
  } else if (name == u"font") {
    if (const auto c = HTML::color(attrValue(attrs, QStringLiteral("color")))) st.color = c;
  } else if (name == u"ul") {
    // Each open list has an entry: -1 for bullets, otherwise the number the next item gets.
    lists_.append(-1);
  } else if (name == u"ol") {
    lists_.append(1);
  } else if (name == u"li") {
    if (!lists_.isEmpty() && lists_.last() > 0) {
      // The marker only waits here; text() writes it together with the item's first text.
      prefix_ = QString::number(lists_.last()) + QStringLiteral(". ");
      lists_.last() += 1;
    } else if (stack_.back().noBullet) {
      // `st` has just had its own noBullet reset, so the parent's, normally the list's, is asked.
      prefix_.reset();
    } else {
      prefix_ = QStringLiteral("\u2022 ");
    }
  }

  if (const int n = headingDigit(name); n > 0) {
    st.bold = true;
    // Taken from the base size, not the inherited one, so a heading inside larger or smaller text
    // has its usual size.
    st.size = baseSize * headingFactor(n);
  }

  // The style attribute comes after the tag's own effects and so overrides them: a heading with
  // font-weight normal is not bold.
  const QString css = attrValue(attrs, QStringLiteral("style")).value_or(QString());
  applyCss(st, css);
  if (!inlineMode) {
    if (isBlock(name))
      makeBox(st, css);
    else
      makeChip(st, css);
    // makeBox() has already added the box to its parent. The element is not on the stack yet, so
    // innermostBox() is still that parent and its last child is the box to take back.
    if ((st.box || st.ownsChip) && !spend(kBlockCost)) {
      // Past the budget: the element is not shown, nor anything after it.
      if (st.box) innermostBox()->children.pop_back();
      return;
    }
  }
  // Here the item itself has turned its marker off, which is known only after its CSS was read.
  if (name == u"li" && st.noBullet) prefix_.reset();
  push(std::move(st));
}

void HTMLRenderer::close(const QString& name) {
  // Elements left open inside close with this one; the chips they own keep
  // their text instead of losing it, placed where an explicit close would
  // have placed them (before a closing block ends its paragraph).
  std::optional<size_t> found;
  std::vector<std::shared_ptr<HTMLChip>> chips;
  // The count answers for a closing tag that matches nothing without walking the stack, which
  // matters for long runs of such tags.
  if (openCount_.value(name) > 0) {
    size_t i = stack_.size() - 1;
    while (i > 1 && stack_[i].tag != name) --i;
    if (i >= 1 && stack_[i].tag == name) {
      found = i;
      // Gathered from the innermost element outwards, before popTo() drops the styles that hold
      // the chips.
      for (size_t j = stack_.size() - 1; j >= i; --j)
        if (stack_[j].ownsChip && stack_[j].chip) chips.push_back(stack_[j].chip);
    }
  }
  // For a block the order is chips, flush, pop: the chips join the paragraph that is ending, and
  // the paragraph lands in the box of the element being closed, not in its parent. A closing block
  // tag that matches nothing still ends the paragraph.
  if (isBlock(name)) {
    for (const auto& chip : chips) placeChip(chip);
    chips.clear();
    flush();
  }
  if (found) popTo(*found);
  // Acts for inline elements only, as the list was emptied for blocks. The element is off the
  // stack by now, so a paragraph started here takes the style of what surrounds it.
  for (const auto& chip : chips) placeChip(chip);

  if (gap > 0 && !inlineMode && spaced(name)) {
    HTMLNode* box = innermostBox();
    if (!box->children.empty()) {
      HTMLNode& last = *box->children.back();
      // The larger value is kept and nothing is added up: when a paragraph and the quote around it
      // close one after the other with a gap of 8, a block they both end gets 8, not 16.
      last.marginBottom = std::max(last.marginBottom, gap);
    }
  }

  // The tests for zero keep closing tags without an opening from making the counters negative.
  if (name == u"pre" && pre_ > 0) --pre_;
  if (name == u"blockquote" && quote_ > 0) --quote_;
  if ((name == u"ul" || name == u"ol") && !lists_.isEmpty()) lists_.removeLast();
}

// Puts a finished chip into the current paragraph, starting one if needed. A chip without runs
// leaves no trace, and blanks at its end are trimmed so that the label does not look lopsided. In
// inline mode no chip is placed.
void HTMLRenderer::placeChip(const std::shared_ptr<HTMLChip>& chip) {
  if (chip->runs.isEmpty()) return;
  HTMLRun& last = chip->runs.last();
  if (last.isText()) last.text = trimmingTrailing(last.text);
  if (inlineMode) return;
  ensure();
  cur_->runs.append(HTMLRun::makeChip(chip));
}

// Where text of this style goes: into its chip first, then the inline list, then the open
// paragraph. The result is null when no paragraph is open, which text() takes as being at the
// start of one.
QList<HTMLRun>* HTMLRenderer::currentRuns(const HTMLStyle& style) {
  if (style.chip) return &style.chip->runs;
  if (inlineMode) return &inlineRuns;
  return cur_ ? &cur_->runs : nullptr;
}

void HTMLRenderer::append(HTMLRun run, const HTMLStyle& style) {
  if (QList<HTMLRun>* runs = currentRuns(style)) runs->append(std::move(run));
}

// Adds text to the current target, after collapsing blanks outside preformatted elements. Text
// that turns out to be empty returns before ensure(), so the white space between two blocks
// creates no paragraph.
void HTMLRenderer::text(QString t) {
  if (pre_ == 0) t = collapseWhitespace(t);
  if (t.isEmpty()) return;
  const HTMLStyle& top = stack_.back();
  const QList<HTMLRun>* runs = currentRuns(top);
  // Blanks at the start of a paragraph or chip, or after a line break, are dropped. If a list
  // marker is waiting, that is put off until the marker is written.
  const bool atStart = !runs || runs->isEmpty() || runs->last().kind == HTMLRun::Kind::lineBreak;
  if (atStart && (!prefix_ || top.chip)) {
    t = trimmingLeading(t);
    if (t.isEmpty()) return;
  }
  if (!inlineMode && !top.chip) ensure();
  // ensure() may just have spent the last of the budget on the paragraph itself.
  if (stopped_) return;
  if (budget) {
    // The last text read is cut where the budget ends; a list marker before it counts.
    if (prefix_) spent_ += prefix_->size();
    // With 90 of 100 spent, a text of 25 has 10 left: it is cut there and reading stops. A text of
    // exactly 10 fits and does not stop it.
    const qsizetype left = std::max<qsizetype>(*budget - spent_, 0);
    const bool over = t.size() > left;
    if (over) t.truncate(TextBounds::cutPoint(t, left));
    spent_ += t.size();
    stopped_ = over;
    if (t.isEmpty()) return;
  }
  if (prefix_) {
    // The marker takes only the size of the text after it, so the bullet of a bold or linked item
    // is neither bold nor part of the link.
    HTMLStyle marker;
    marker.size = top.size;
    marker.lineHeight = 0;
    append(HTMLRun::makeText(*prefix_, marker), top);
    prefix_.reset();
    // Both kinds of marker end in a blank already; another from the text would widen the gap.
    t = trimmingLeading(t);
    if (t.isEmpty()) return;
  }
  append(HTMLRun::makeText(t, top), top);
}

// Opens a paragraph unless there is one, with alignment, box text colour and line height from the
// innermost element at this moment; elements opened later in the paragraph do not change them. It
// is created even if the budget runs out here, because callers use cur_ right away.
void HTMLRenderer::ensure() {
  if (cur_) return;
  spend(kBlockCost);
  const HTMLStyle& top = stack_.back();
  cur_ = std::make_shared<HTMLNode>(HTMLNode::Kind::paragraph);
  cur_->align = top.align;
  cur_->boxText = top.boxText;
  cur_->size = baseSize;
  // The outermost list adds nothing, deeper ones 14 each and quotes 12 each: a list within a list
  // inside one quote gives 14 + 12 = 26.
  cur_->indent = std::max<qsizetype>(lists_.size() - 1, 0) * 14.0 + quote_ * 12.0;
  const qreal factor = top.lineHeight > 0 ? top.lineHeight : baseLine;
  // The larger size counts, so small text does not pull lines together. With a base of 14, a
  // heading of 21 and a factor of 1.5 the line height is 31.5. Without a positive factor it stays
  // 0, which means no extra spacing.
  if (factor > 0) cur_->lineHeight = std::max(top.size, baseSize) * factor;
}

// Ends the open paragraph and moves it into the innermost box. In inline mode there are no
// paragraphs, so a block boundary becomes a single space, left out at the start or after text that
// already ends in one.
void HTMLRenderer::flush() {
  if (inlineMode) {
    if (!inlineRuns.isEmpty() &&
        !(inlineRuns.last().isText() && inlineRuns.last().text.endsWith(u' ')))
      inlineRuns.append(HTMLRun::makeText(QStringLiteral(" "), stack_.back()));
    return;
  }
  if (!cur_) return;
  // Breaks at the end would show as empty lines. A paragraph of nothing but breaks becomes empty
  // this way and is dropped.
  while (!cur_->runs.isEmpty() && cur_->runs.last().kind == HTMLRun::Kind::lineBreak)
    cur_->runs.removeLast();
  if (!cur_->runs.isEmpty()) innermostBox()->children.push_back(cur_);
  cur_.reset();
}

// ---- CSS subset ----

std::optional<QString> HTMLRenderer::attrValue(const QString& attrs, const QString& name) {
  // The first attribute of that name wins. `name` has to be given in lower case, since only the
  // attribute's own name is converted.
  std::optional<QString> value;
  forEachAttribute(attrs, [&](const QString& n, const QString& v) {
    if (n.toLower() != name) return false;
    value = HTML::decode(v);
    return true;
  });
  return value;
}

// Splits a style text into names and values, lower-cased and in source order; callers assign as
// they go, so the last of two equal names wins. "Color: RED !important" gives color and red: the
// mark is removed without giving the declaration any priority.
QList<std::pair<QString, QString>> HTMLRenderer::declarations(const QString& css) {
  QList<std::pair<QString, QString>> out;
  const QString text = HTML::decode(css);
  for (const QString& piece : text.split(u';', Qt::SkipEmptyParts)) {
    const qsizetype colon = piece.indexOf(u':');
    if (colon < 0) continue;
    const QString name = trimBlanks(piece.left(colon)).toLower();
    if (name.isEmpty()) continue;
    QString value = piece.mid(colon + 1).toLower();
    value.remove(QLatin1String("!important"));
    out.append({name, trimBlanks(value)});
  }
  return out;
}

// Converts a CSS length, with `current` as the reference for em, percent and the size words.
// Pixels are scaled so that 14px equals the base size: at a base of 12, 28px gives 24. Points
// become pixels first, so 10.5pt is 14px. Anything not understood gives 0, also a number without a
// unit, so callers treat 0 as "no value".
qreal HTMLRenderer::length(const QString& value, qreal current) const {
  const auto number = [&](qsizetype suffix) { return toNumber(value.chopped(suffix)); };
  if (value.endsWith(QLatin1String("rem")))
    if (const auto n = number(3)) return *n * baseSize;
  if (value.endsWith(QLatin1String("em")))
    if (const auto n = number(2)) return *n * current;
  if (value.endsWith(QLatin1String("px")))
    if (const auto n = number(2)) return *n * baseSize / 14;
  if (value.endsWith(QLatin1String("pt")))
    if (const auto n = number(2)) return *n * 96 / 72 * baseSize / 14;
  if (value.endsWith(u'%'))
    if (const auto n = number(1)) return current * *n / 100;
  if (value == u"small" || value == u"smaller") return current * 0.85;
  if (value == u"large" || value == u"larger") return current * 1.2;
  if (value == u"x-large") return current * 1.5;
  if (value == u"xx-large") return current * 2;
  return 0;
}

// Reads one to four lengths, each held between 0 and 40, and ignores further ones. CSS lists top,
// right, bottom, left, so with four values the second and fourth trade places for EdgeInsets. "4px
// 8px" means 4 above and below and 8 at the sides, at a base size of 14.
EdgeInsets HTMLRenderer::box4(const QString& value, qreal current) const {
  QList<qreal> v;
  for (const QString& piece : value.split(u' ', Qt::SkipEmptyParts)) {
    const qreal l = (piece == u"0" || piece == u"auto") ? 0 : length(piece, current);
    v.append(std::clamp<qreal>(l, 0, 40));
    if (v.size() == 4) break;
  }
  switch (v.size()) {
    case 0:
      return {};
    case 1:
      return {v[0], v[0], v[0], v[0]};
    case 2:
      return {v[0], v[1], v[0], v[1]};
    case 3:
      return {v[0], v[1], v[2], v[1]};
    default:
      return {v[0], v[3], v[2], v[1]};
  }
}

// Applies the declarations that concern text to an element's style; boxes and chips are read from
// the same CSS separately, afterwards, and use the size set here. Values that are not understood
// mostly leave the inherited setting alone.
void HTMLRenderer::applyCss(HTMLStyle& st, const QString& css) const {
  if (css.isEmpty()) return;
  for (const auto& [prop, value] : declarations(css)) {
    if (prop == u"color") {
      if (const auto c = HTML::color(value)) st.color = c;
    } else if (prop == u"font-weight") {
      const auto n = toInteger(value);
      // Unlike the colour, this is assigned in either case, so "normal" or 400 ends an inherited
      // bold.
      st.bold = value == u"bold" || value == u"bolder" || (n && *n >= 600);
    } else if (prop == u"font-style") {
      st.italic = value == u"italic" || value == u"oblique";
    } else if (prop == u"text-decoration" || prop == u"text-decoration-line") {
      if (value == u"none") {
        st.underline = false;
        st.strike = false;
        // Remembered separately from the cleared underline, so that "no underline was asked for"
        // differs from "none was mentioned".
        st.noUnderline = true;
      } else {
        if (value.contains(QLatin1String("underline"))) st.underline = true;
        if (value.contains(QLatin1String("line-through"))) st.strike = true;
      }
    } else if (prop == u"text-align") {
      if (value == u"center")
        st.align = HTMLAlign::center;
      else if (value == u"right" || value == u"end")
        st.align = HTMLAlign::trailing;
      else if (value == u"left" || value == u"start" || value == u"justify")
        st.align = HTMLAlign::leading;
    } else if (prop == u"font-size") {
      const qreal v = length(value, st.size);
      // At most three times the base size, at least 11: with a base of 14 the range is 11 to 42,
      // so nested enlargements through CSS stay bounded.
      if (v > 0) st.size = std::max<qreal>(std::min(v, 3 * baseSize), 11);
    } else if (prop == u"line-height") {
      if (const auto n = toNumber(value)) {
        // A plain number is the factor itself. A length is divided by the text size as it stands
        // at this declaration, so 28px at size 14 and base 14 gives 2. Both end up between 1 and
        // 3.
        st.lineHeight = std::clamp<qreal>(*n, 1, 3);
      } else {
        const qreal v = length(value, st.size);
        if (v > 0) st.lineHeight = std::clamp<qreal>(v / st.size, 1, 3);
      }
    }
  }
}

namespace {

QString firstPiece(const QString& value) {
  const QStringList pieces = value.split(u' ', Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.first();
}

// The text colour that stays readable on a box background, or absent when the
// background is too transparent to decide.
std::optional<QColor> boxTextFor(const QColor& background) {
  // The channels are weighted by how bright they look, on a scale of 0 to 255. Yellow reaches
  // about 226 and gets the dark text colour, black is 0 and gets the light one. At half opacity or
  // less what lies behind matters too much, and no colour is chosen.
  const QColor c = background.toRgb();
  if (!c.isValid() || c.alphaF() <= 0.5) return std::nullopt;
  const qreal luma = 0.299 * c.redF() * 255 + 0.587 * c.greenF() * 255 + 0.114 * c.blueF() * 255;
  return luma > 150 ? QColor(0x37, 0x41, 0x51) : QColor(0xF3, 0xF4, 0xF6);
}

}  // namespace

// Gives a block element a box if its CSS asks for a background, a border colour, padding or
// margin. The new node is added to the parent at once, which keeps it in order with its siblings;
// its content follows after push() has made it the innermost box.
void HTMLRenderer::makeBox(HTMLStyle& st, const QString& css) {
  if (css.isEmpty()) return;
  const auto decls = declarations(css);
  if (decls.isEmpty()) return;

  std::optional<QColor> background;
  std::optional<QColor> borderColor;
  qreal borderWidth = 0;
  qreal radius = 0;
  std::optional<EdgeInsets> padding;
  std::optional<EdgeInsets> margin;
  const qreal cur = st.size;
  const auto side = [&](const QString& value) {
    if (value == u"0" || value == u"auto") return qreal(0);
    return std::clamp<qreal>(length(value, cur), 0, 40);
  };

  for (const auto& [prop, value] : decls) {
    if (prop == u"background" || prop == u"background-color") {
      if (const auto c = HTML::color(firstPiece(value))) background = c;
    } else if (prop == u"border") {
      // The parts of a border may come in any order, so each is tried as a width, then as a line
      // style, then as a colour. Styles are skipped, as borders are drawn solid.
      for (const QString& piece : value.split(u' ', Qt::SkipEmptyParts)) {
        const qreal l = length(piece, cur);
        if (l > 0) {
          borderWidth = std::min<qreal>(l, 4);
        } else if (piece == u"solid" || piece == u"dashed" || piece == u"dotted") {
          continue;
        } else if (const auto c = HTML::color(piece)) {
          borderColor = c;
        }
      }
      if (value == u"none" || value == u"0") {
        borderWidth = 0;
        borderColor.reset();
      }
    } else if (prop == u"border-radius") {
      radius = std::min<qreal>(length(firstPiece(value), cur), 24);
    } else if (prop == u"padding") {
      padding = box4(value, cur);
    } else if (prop == u"margin") {
      margin = box4(value, cur);
    } else if (prop == u"padding-left") {
      // Changes one side of whatever padding was declared so far; a later "padding" replaces it
      // again. Margins work the same way.
      EdgeInsets p = padding.value_or(EdgeInsets{});
      p.leading = side(value);
      padding = p;
    } else if (prop == u"margin-top" || prop == u"margin-bottom" || prop == u"margin-left") {
      EdgeInsets m = margin.value_or(EdgeInsets{});
      (prop == u"margin-top"      ? m.top
       : prop == u"margin-bottom" ? m.bottom
                                  : m.leading) = side(value);
      margin = m;
    } else if (prop == u"list-style" || prop == u"list-style-type") {
      // Recorded before the returns below, so a list can drop its bullets without getting a box.
      if (value.startsWith(QLatin1String("none"))) st.noBullet = true;
    }
  }

  if (!background && !borderColor && !padding && !margin) return;
  // Too deep for another box: the element still opens, and its content goes into the box around
  // it.
  if (depths_.back() + 1 > kMaxBoxDepth) return;

  auto node = std::make_shared<HTMLNode>(HTMLNode::Kind::box);
  node->padding = padding.value_or(EdgeInsets{});
  node->margin = margin.value_or(EdgeInsets{});
  node->radius = radius;
  if (background) {
    node->background = background;
    // Stored in the style, so paragraphs of elements further inside inherit it until a box with a
    // background of its own replaces it.
    if (const auto text = boxTextFor(*background)) st.boxText = text;
  }
  // Both parts are needed; a width without a colour, or the reverse, draws no border.
  if (borderColor && borderWidth > 0) {
    node->border = borderColor;
    node->borderWidth = borderWidth;
  }
  innermostBox()->children.push_back(node);
  // A plain pointer is enough, since the tree owns the node.
  st.box = node.get();
}

// Gives an inline element a chip, for which a background is the one requirement; radius or padding
// alone do nothing. The chip is not in the tree yet: it collects text while the element is open,
// and placeChip() adds it when the element closes.
void HTMLRenderer::makeChip(HTMLStyle& st, const QString& css) const {
  if (css.isEmpty()) return;
  const auto decls = declarations(css);
  if (decls.isEmpty()) return;
  std::optional<QColor> background;
  qreal radius = 0;
  std::optional<EdgeInsets> padding;
  for (const auto& [prop, value] : decls) {
    if (prop == u"background" || prop == u"background-color") {
      if (const auto c = HTML::color(firstPiece(value))) background = c;
    } else if (prop == u"border-radius") {
      radius = std::min<qreal>(length(firstPiece(value), st.size), 24);
    } else if (prop == u"padding") {
      padding = box4(value, st.size);
    }
  }
  if (!background) return;
  auto chip = std::make_shared<HTMLChip>();
  chip->size = st.size;
  chip->bold = st.bold;
  // White is the fallback for text on the label's background when no colour was inherited or
  // declared.
  chip->color = st.color.value_or(QColor(Qt::white));
  chip->background = *background;
  chip->radius = radius;
  chip->padding = padding.value_or(EdgeInsets{2, 6, 2, 6});
  chip->href = st.href;
  // Replaces a chip inherited from an outer element, so text inside goes to the new one, and the
  // two are later placed side by side instead of one in the other.
  st.chip = chip;
  st.ownsChip = true;
}
