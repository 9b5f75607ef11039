#include "support/NoticeDialog.h"

#include "base/L.h"
#include "base/TextBounds.h"
#include "base/Theme.h"
#include "model/AppModel.h"
#include "richtext/HTML.h"
#include "richtext/HTMLBlockView.h"
#include "richtext/HTMLInlineText.h"
#include "support/NoticeCard.h"
#include "ui/access/Accessibility.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/dialogs/DefaultButton.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxBodyHeight = 360;
constexpr int kTrailingInset = 8;

// A scroll view as tall as its content, up to a limit, and no taller.
class FittedScroll : public QScrollArea {
 public:
  FittedScroll(QWidget* content, HTMLBlockView* measured) : measured_(measured) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::install(this);
    Forms::hiddenScrollBackground(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // Asked at the width without the scroll bar, which a long body then
    // shows: only the start of the body that fills the limit is laid out.
    return measured_->heightUpTo(std::max(1, width - kTrailingInset), kMaxBodyHeight);
  }
  QSize sizeHint() const override {
    return QSize(QScrollArea::sizeHint().width(), heightForWidth(width()));
  }
  QSize minimumSizeHint() const override { return QSize(0, 0); }

 private:
  HTMLBlockView* measured_;
};

}  // namespace

QString NoticeDialog::content(const Notice& notice) {
  const QString text = notice.content.value_or(QString());
  if (!text.trimmed().isEmpty()) return text;
  return notice.lines ? QStringList(*notice.lines).join(QLatin1Char('\n')) : QString();
}

NoticeDialog::NoticeDialog(AppModel& m, const Notice& notice, QWidget* parent)
    : QWidget(parent), m_(m), id_(openDialogId(m)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);

  title_ =
      Accessibility::heading(new HTMLInlineText(notice.title.value_or(QString()), 17, QFont::DemiBold, Theme::text, 2));
  layout->addWidget(title_);
  layout->addSpacing(10);
  date_ = new TextLabel(NoticeCard::date(notice), 12, QFont::Normal, Theme::secondary);
  layout->addWidget(date_);
  layout->addSpacing(12);

  auto* inner = new QWidget;
  auto* innerLayout = new QVBoxLayout(inner);
  innerLayout->setContentsMargins(0, 0, kTrailingInset, 0);
  body_ = new HTMLBlockView(m_, content(notice), 13, Theme::text, 1.75, 10);
  body_->setSelectable(true);
  innerLayout->addWidget(body_);
  innerLayout->addStretch(1);
  layout->addWidget(new FittedScroll(inner, body_));
  layout->addSpacing(16);

  done_ = new StyledButton(L::translate(QStringLiteral("知道了")),
                           DialogPrimaryStyle{40, 96, false}, [this] { closeOwnDialog(m_, id_); });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(done_);
  layout->addLayout(row);

  // What the dialog says under its title, for a reader told of the dialog.
  Accessibility::describe(
      this, SpokenText::join({date_->text(), HTML::plain(TextBounds::capped(content(notice)))}));

  DefaultButton::bind(this, done_);
  // The dialog opens on what Return does: a named button, ringed.
  DefaultButton::startOn(done_);
}
