#pragma once

#include "network/LogPatch.h"

#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

// The log box's text: one block per log line in the colour of its level, 3
// apart, selectable and copyable, wrapped to the box's width, laid out only
// as far as it is seen. Refreshes change the blocks in place (see LogPatch),
// so a selection and the part of the log in view stay. A view at its newest
// line follows new lines; one scrolled back stays where the reader put it.
class LogView : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kLineSpacing = 3;

  explicit LogView(QWidget* parent = nullptr);

  // The identities of the lines shown, in order.
  const QList<QString>& ids() const { return ids_; }
  // Grows at every change, so a patch made against older lines is not applied.
  quint64 version() const { return version_; }
  void apply(const LogPatch& patch);
  // What an empty view says. Qt draws the placeholder only when the document
  // changes, so a new one on a view that stays empty is drawn here.
  void setPlaceholder(const QString& text);

  // The text and colour of a shown line.
  QString lineText(int line) const;
  QColor lineColor(int line) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static QColor colorOf(LogPatch::Level level);
  int blockEnd(int block) const;
  static void insertLines(QTextCursor& cursor, const QList<LogPatch::Entry>& entries, bool separatorFirst,
                          bool separatorLast);
  void recolor();
  void followTheme();

  QList<QString> ids_;
  QList<LogPatch::Level> levels_;
  quint64 version_ = 0;
  bool dark_ = false;
};
