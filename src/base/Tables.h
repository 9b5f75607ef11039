#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The translation data behind L: the English and Japanese tables, keyed by the
// Simplified Chinese text, and the phrase list for Traditional Chinese. The
// rows come from resources/translations.tsv, compiled into the program. Each
// table is built once, on first use, from any thread, and is read-only after.
namespace Tables {

struct Row {
  QString key;
  QString en;
  QString ja;
  int line = 0;  // line in the data file, for messages
};

struct Parsed {
  QList<Row> rows;
  QStringList errors;  // one message per malformed line
};

// Reads the data format: UTF-8 lines "key<TAB>English<TAB>Japanese"; "\n",
// "\t" and "\\" in fields stand for a line feed, a tab and a backslash; lines
// starting with "#" and empty lines are skipped.
Parsed parse(QByteArrayView utf8);

// The compiled-in rows, in file order.
const Parsed& data();

// Key → translation. When a key occurs twice, the first row counts.
const QHash<QString, QString>& en();
const QHash<QString, QString>& ja();

struct Phrase {
  QString simplified;
  QString traditional;
};

// Phrase substitutions applied in this order before the script transform to
// Traditional Chinese; a phrase that contains another comes before it. They
// give Taiwan's usage where the transform gives another region's or variant
// (軟件 for 軟體, 啓 for 啟).
const QList<Phrase>& hantPhrases();

// Substitutions applied after the script transform, for the few words whose
// Taiwan form the transform changes whatever comes before it; a pair's first
// text is what the transform wrote.
const QList<Phrase>& hantAfterTransform();

}  // namespace Tables
