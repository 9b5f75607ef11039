#pragma once

#include "richtext/HTMLRenderer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

// Readable forms of parsed fragments for the tables of the renderer's tests.
namespace RichTextTest {

// A fragment and the outline of the blocks it gives.
struct OutlineCase {
  const char* html;
  const char* outline;
};

inline void PrintTo(const OutlineCase& c, std::ostream* os) {
  *os << '"' << c.html << '"';
}

// A paragraph's runs: text as is, a line break as "\n", a chip as "[text]".
inline QString runsText(const QList<HTMLRun>& runs) {
  QString s;
  for (const HTMLRun& run : runs) {
    switch (run.kind) {
      case HTMLRun::Kind::text:
        s += run.text;
        break;
      case HTMLRun::Kind::lineBreak:
        s += u'\n';
        break;
      case HTMLRun::Kind::chip:
        s += u'[' + runsText(run.chip->runs) + u']';
        break;
    }
  }
  return s;
}

struct Parsed {
  std::shared_ptr<HTMLNode> root;
  QList<HTMLRun> inlineRuns;
};

inline Parsed parse(const QString& html, qreal size = 14, qreal lineHeight = 0, qreal gap = 0,
                    std::optional<QString> base = std::nullopt, bool inlineMode = false) {
  HTMLRenderer r(size, lineHeight, inlineMode);
  r.gap = gap;
  r.linkBase = base;
  r.run(html);
  return {r.root, r.inlineRuns};
}

// The top-level blocks: a paragraph as its runs' text, a box as "box(...)"
// around its children, a rule as "---"; blocks joined by " | ".
inline QString outline(const HTMLNode& box) {
  QStringList parts;
  for (const auto& child : box.children) {
    switch (child->kind) {
      case HTMLNode::Kind::paragraph:
        parts << runsText(child->runs);
        break;
      case HTMLNode::Kind::box:
        parts << QStringLiteral("box(") + outline(*child) + QStringLiteral(")");
        break;
      case HTMLNode::Kind::rule:
        parts << QStringLiteral("---");
        break;
    }
  }
  return parts.join(QStringLiteral(" | "));
}

inline QString outline(const QString& html, qreal gap = 0) {
  return outline(*parse(html, 14, 0, gap).root);
}

// The inline runs' texts, joined by "·".
inline QString inlineOutline(const QString& html) {
  QStringList parts;
  for (const HTMLRun& run : parse(html, 14, 0, 0, std::nullopt, true).inlineRuns) parts << run.text;
  return parts.join(QChar(0xB7));
}

// The first text run of the first paragraph found depth-first.
inline const HTMLNode* firstParagraph(const HTMLNode& node) {
  for (const auto& child : node.children) {
    if (child->kind == HTMLNode::Kind::paragraph) return child.get();
    if (child->kind == HTMLNode::Kind::box)
      if (const HTMLNode* p = firstParagraph(*child)) return p;
  }
  return nullptr;
}

}  // namespace RichTextTest
