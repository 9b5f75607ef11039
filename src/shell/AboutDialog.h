#pragma once

#include "model/AppModel.h"

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

class TextLabel;
class TextLine;
class QVBoxLayout;

// Names the application and its provider: logo, name, slogan and version, the
// provider's web links, and a row that checks for updates on request.
class AboutDialog : public QWidget {
  Q_OBJECT

 public:
  explicit AboutDialog(AppModel& m, QWidget* parent = nullptr);

  static ViewFactory factory(AppModel& m);

  struct Link {
    QString icon;
    QString title;
    QString sub;
    QString address;
  };
  static QString version(const Info& info, const std::optional<Hello>& hello);
  static QString versionLine(const Info& info, const std::optional<Hello>& hello);
  static QList<Link> links(const Info& info);
  // The slogan when it has more than blanks.
  static std::optional<QString> slogan(const std::optional<Hello>& hello);

  bool checking() const { return checking_; }
  QCoro::Task<> check();
  // Rows of the card, the check row last.
  QList<QWidget*> rows() const { return rows_; }
  QString checkTitle() const;

 private:
  void rebuild();

  AppModel& m_;
  QUuid id_;
  bool checking_ = false;
  TextLine* name_;
  TextLabel* slogan_;
  QWidget* sloganBox_;
  TextLine* version_;
  QWidget* card_;
  QVBoxLayout* cardLayout_;
  QList<QWidget*> rows_;
  QString rowsSignature_;
};
