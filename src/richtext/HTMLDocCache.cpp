#include "richtext/HTMLDocCache.h"

#include "base/TextBounds.h"
#include "richtext/HTMLRenderer.h"

#include <QHash>
#include <QLocale>

namespace HTMLDocCache {

namespace {

// The key of an entry in two parts, so that a long fragment is hashed and
// compared where it lies and never copied into a key string.
struct Key {
  QString head;  // key() of an empty fragment
  QString html;
  bool operator==(const Key& other) const { return head == other.head && html == other.html; }
};

size_t qHash(const Key& key, size_t seed = 0) {
  return qHashMulti(seed, key.head, key.html);
}

QHash<Key, std::shared_ptr<const HTMLNode>>& cache() {
  static QHash<Key, std::shared_ptr<const HTMLNode>> c;
  return c;
}

// The shortest text that reads back as the same number, always with a fraction.
QString number(qreal v) {
  QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
  bool onlyDigits = true;
  for (const QChar c : s)
    if (!(c.isDigit() || c == u'-')) onlyDigits = false;
  if (onlyDigits) s += QStringLiteral(".0");
  return s;
}

}  // namespace

QString key(qreal size, qreal lineHeight, qreal gap, const std::optional<QString>& website,
            const QString& html) {
  return number(size) + u'|' + number(lineHeight) + u'|' + number(gap) + u'|' +
         website.value_or(QString()) + u'|' + html;
}

std::shared_ptr<const HTMLNode> root(const QString& html, qreal size, qreal lineHeight, qreal gap,
                                     const std::optional<QString>& website) {
  const Key k{key(size, lineHeight, gap, website, QString()), html};
  if (const auto it = cache().constFind(k); it != cache().constEnd()) return *it;
  HTMLRenderer renderer(size, lineHeight, false);
  renderer.gap = gap;
  renderer.linkBase = website;
  // A block view shows a bounded start of a fragment from the panel, however long.
  renderer.budget = TextBounds::kMaxLaidOutCharacters;
  renderer.run(html);
  if (cache().size() > kLimit) cache().clear();
  cache().insert(k, renderer.root);
  return renderer.root;
}

int count() {
  return static_cast<int>(cache().size());
}

void clear() {
  cache().clear();
}

}  // namespace HTMLDocCache
