#pragma once

#include "richtext/HTMLNode.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reads one panel HTML fragment once and builds either a tree of blocks (block
// mode) or a flat list of styled text runs (inline mode). Markup it does not
// know is shown as text or dropped, CSS it does not know is ignored, and no
// input makes it fail, hang or recurse without bound.
class HTMLRenderer {
 public:
  HTMLRenderer(qreal size, qreal lineHeight, bool inlineMode);

  // Reads the fragment; call once.
  void run(const QString& html);

  // Block-mode result: its children are the top-level blocks.
  const std::shared_ptr<HTMLNode> root;
  // Inline-mode result: text runs only.
  QList<HTMLRun> inlineRuns;

  // Set before run: the least space below a closed spaced block, and the base
  // of relative links.
  qreal gap = 0;
  std::optional<QString> linkBase;
  // Set before run: how much of the fragment is read, in characters of text,
  // each paragraph, box, chip and rule counting as kBlockCost. Once it is
  // spent the rest is dropped and the text read so far ends with "…".
  // None: the whole fragment.
  std::optional<qsizetype> budget;
  static constexpr qsizetype kBlockCost = 32;

  const qreal baseSize;
  const qreal baseLine;
  const bool inlineMode;

  // Nested boxes deeper than this draw no box of their own: their content goes
  // into the deepest box allowed, which keeps views and tree teardown bounded.
  static constexpr int kMaxBoxDepth = 16;

  // One token of a fragment, as offsets into it.
  struct Token {
    enum class Kind { comment, tag, text, lessThan };
    Kind kind = Kind::text;
    qsizetype start = 0;
    qsizetype length = 0;
    bool closing = false;
    QString name;   // tags: as written
    QString attrs;  // tags: the raw attribute text
  };
  // Cuts the text into consecutive tokens: comments, tags (quoted attribute
  // values may hold ">"), runs of text without "<", and lone "<". Linear time
  // in what is read: it stops before the next token once *halt is true.
  static void tokenize(const QString& text, const std::function<void(const Token&)>& sink,
                       const bool* halt = nullptr);

  // The decoded value of the first attribute of that name, or absent.
  static std::optional<QString> attrValue(const QString& attrs, const QString& name);
  // The declarations of a "style" text in source order, names and values lower case.
  static QList<std::pair<QString, QString>> declarations(const QString& css);

  qreal length(const QString& value, qreal current) const;
  EdgeInsets box4(const QString& value, qreal current) const;
  void applyCss(HTMLStyle& style, const QString& css) const;
  void makeBox(HTMLStyle& style, const QString& css);
  void makeChip(HTMLStyle& style, const QString& css) const;

  static bool isBlock(const QString& name);
  static bool isHidden(const QString& name);
  static bool isVoid(const QString& name);
  static bool spaced(const QString& name);

 private:
  void open(const QString& name, const QString& attrs);
  void close(const QString& name);
  void text(QString text);
  void flush();
  void ensure();
  // Takes `cost` from the budget; false once it is spent.
  bool spend(qsizetype cost);
  void endWithEllipsis();
  void push(HTMLStyle style);
  void popTo(size_t index);
  void placeChip(const std::shared_ptr<HTMLChip>& chip);
  QList<HTMLRun>* currentRuns(const HTMLStyle& style);
  void append(HTMLRun run, const HTMLStyle& style);
  HTMLNode* innermostBox() const { return boxes_.back(); }

  std::vector<HTMLStyle> stack_;
  // Parallel to the stack: the innermost box and its nesting depth at each level.
  std::vector<HTMLNode*> boxes_;
  std::vector<int> depths_;
  // How many open elements carry each tag, so a close that matches nothing
  // costs nothing.
  QHash<QString, int> openCount_;
  QList<int> lists_;
  std::shared_ptr<HTMLNode> cur_;
  int quote_ = 0;
  int pre_ = 0;
  int hidden_ = 0;
  std::optional<QString> prefix_;
  qsizetype spent_ = 0;
  bool stopped_ = false;
  bool sourceCut_ = false;  // plain text beyond the budget was never read
};
