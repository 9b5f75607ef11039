#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ContentSlot;
class QVBoxLayout;
class TextLabel;

// The body of a page that lists records (orders, tickets, notices, rules): a
// panel in place of the list while there is none to show (loading, failed,
// empty), else the list, under a line that counts it where the page has one.
// The page makes its panels, since each page has its own look of them and
// some live above this layer; the frame only says which one is shown. A
// state that does not change leaves the screen as it is: the same panel
// stays, and the same count repaints nothing.
class ListFrame : public QWidget {
  Q_OBJECT

 public:
  enum class Count { none, line };

  // What a panel in place of the list says, and the label of its action.
  struct Panel {
    QString icon;
    QString title;
    QString text;
    std::optional<QString> action;
  };
  using MakePanel = std::function<QWidget*(const Panel& panel)>;

  // A page's panels: while its first load is on its way, when that failed
  // (the error under the title, and "重试"), when it brought nothing, and
  // when the list was too large for the core link (no retry: asking again
  // brings the same). The titles and texts are interface texts (L::key),
  // translated as shown.
  struct Panels {
    const char* icon;  // of the loading and empty ones
    const char* loading;
    const char* failed;
    const char* empty;
    const char* emptyText;
    const char* tooLarge;
    const char* tooLargeText;
  };
  // What a page's load came to, for its panel.
  struct Outcome {
    bool loaded = false;           // a list came
    std::optional<QString> error;  // what the first load said when it failed
    bool tooLarge = false;         // the list was refused for its size
  };
  // The panel of a page that has no records to show.
  static Panel panelFor(const Panels& panels, const Outcome& outcome);

  // `list` is the grid, or the card that holds it; `make` builds the page's
  // panels, in its own look.
  ListFrame(QWidget* list, Count count, MakePanel make, QWidget* parent = nullptr);

  // Shows the panel in place of the list, unless the one shown already says
  // the same.
  void showPanel(const Panel& panel);
  // Shows the list, with its count line when the frame has one.
  void showList(const QString& count = {});

  bool showsList() const { return listShown_; }
  // The panel shown, null while the list shows.
  QWidget* panel() const;
  // The count line, null while a panel shows or when the frame has none.
  TextLabel* countLine() const;
  // The frame's column (no margins, no spacing), for what a page shows above
  // or below the list.
  QVBoxLayout* column() const { return column_; }

 private:
  void showListParts(bool shown);

  MakePanel make_;
  QVBoxLayout* column_;
  ContentSlot* slot_;
  QWidget* countLine_ = nullptr;  // the count, with the space around it
  TextLabel* count_ = nullptr;
  QWidget* list_;
  std::optional<QString> kind_;  // the kind of the panel shown
  bool listShown_ = false;
};
