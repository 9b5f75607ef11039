#pragma once

#include "core/AccountModels.h"

#include <QWidget>

#include <optional>
#include <utility>

class AppModel;
class HTMLInlineText;
class StyledButton;
class TextLine;
class TextLabel;
class UsageBlock;

// A plan name from the panel, which may carry markup: as a line of rich text
// when it has visible content, else the given fallback as plain text. Where a
// click on it leads somewhere (setLink), it is a link the keyboard reaches
// too, named for where it leads.
class PlanNameText : public QWidget {
  Q_OBJECT

 public:
  PlanNameText(std::optional<Account> account, QString fallback, double size, bool underline,
               QWidget* parent = nullptr);
  void set(std::optional<Account> account, QString fallback, bool underline);

  // Whether the rich form is used for this account.
  static bool usesRich(const std::optional<Account>& account);
  // HTMLText::plain of the account's plan name (absent counts as empty),
  // worked out once per name: a name from the core can be very long, and the
  // box asks on every change of the model.
  const QString& plainName(const std::optional<Account>& account) const;
  QString shownText() const;
  // Makes it a link (for good: a reader keeps the role it first read),
  // named for where a click leads ("流量用量"); an empty target leads nowhere
  // for now, and the link is then read by what it shows and skipped by Tab.
  void setLinkTarget(const QString& target);
  bool isLink() const { return link_.has_value(); }
  QString linkTarget() const { return link_.value_or(QString()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void clicked();
  void hoverChanged(bool hover);

 protected:
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  void rebuild();
  static bool usesRich(const std::optional<Account>& account, const QString& plain);

  std::optional<Account> account_;
  QString fallback_;
  double size_;
  bool underline_;
  TextLine* line_;
  HTMLInlineText* rich_;
  std::optional<QString> richHtml_;
  std::optional<bool> richShown_;
  mutable std::optional<QString> plainOf_;  // the plan name plain_ was made from
  mutable QString plain_;
  std::optional<QString> link_;
};

// The expiry and the reset day on one line, four blanks apart; where the
// two don't fit side by side, the reset day goes under the expiry rather
// than lose its end. Each is cut only when it alone is wider than the box.
class DatesLine : public QWidget {
  Q_OBJECT

 public:
  explicit DatesLine(QWidget* parent = nullptr);

  void set(const QString& expiry, const QString& resetDay);
  QString text() const;
  // Whether the reset day sits under the expiry at the current width.
  bool stacked() const { return stackedAt(contentsRect().width()); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool stackedAt(int width) const;
  int gap() const;
  void place();

  TextLine* expiry_;
  TextLine* resetDay_;
};

// The right half of the connection card: plan name and actions, dates, and
// the traffic used against the allowance.
class PlanBox : public QWidget {
  Q_OBJECT

 public:
  explicit PlanBox(AppModel& m, QWidget* parent = nullptr);

  static QString planName(const std::optional<Account>& account,
                          const std::optional<QString>& accountError);
  // The same, given the plain form of the account's plan name.
  static QString planName(const std::optional<Account>& account,
                          const std::optional<QString>& accountError, const QString& plain);
  static QString renewTitle(const Account& account);
  static QString dates(const std::optional<Account>& account,
                       const std::optional<QString>& accountError);
  // The same in its two parts: the expiry (or the state or error shown in
  // its place) and the reset day, empty when there is none.
  static std::pair<QString, QString> dateParts(const std::optional<Account>& account,
                                               const std::optional<QString>& accountError);
  static double usedRatio(const std::optional<Account>& account);
  // A text for a reader, cut where a name from the core would run too long.
  static QString spoken(QString text);
  // Registers what a reader reads of the traffic line.
  static void installAccessibility();

  PlanNameText* nameView() const { return name_; }
  StyledButton* resetButton() const { return reset_; }
  StyledButton* renewButton() const { return renew_; }
  DatesLine* datesView() const { return dates_; }
  QString shownNote() const;
  bool usageShown() const;

  // Everything the account decides.
  void refresh();

 private:
  void nameClicked();
  void renewClicked();
  bool canResetTraffic() const;
  void refreshName();
  void refreshReset();
  void resetTraffic();
  void renew();

  AppModel& m_;
  bool hoverName_ = false;
  PlanNameText* name_;
  StyledButton* reset_;
  StyledButton* renew_;
  DatesLine* dates_;
  UsageBlock* usage_;
  TextLine* note_;
};
