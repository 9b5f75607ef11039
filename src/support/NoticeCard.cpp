/*
 * Shows one notice as a card that is a button all over, and can be filled again with another
 * notice. The constructor builds the labels once, setNotice() replaces their content, and
 * setRead() sets the mark, its colour and the spoken name. A click passes on notice_ as it is at
 * that moment, so a refilled card opens what it shows now. The texts come from static functions,
 * which work without a card.
 */
#include "support/NoticeCard.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "richtext/HTML.h"
#include "richtext/HTMLInlineText.h"
#include "ui/access/SpokenText.h"
#include "ui/controls/HoverButton.h"
#include "ui/controls/SymbolView.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Dividers.h"
#include "ui/text/TextLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shared by the card and its hover shape, so the highlight follows the card's corners.
constexpr double kRadius = 16;

// The whole card as a button. No Tab stop of its own: the list's current
// card is the stop, and Return there opens the notice as a click here does.
class CardButton : public HoverButton {
 public:
  explicit CardButton(std::function<void()> action) : HoverButton(std::move(action)) {
    setFocusPolicy(Qt::NoFocus);
    setHoverShape([this] { return Paint::rounded(QRectF(rect()), kRadius); });
  }
  // Called once the labels and the chevron are in the button's layout, as only then are they its
  // children.
  void adopt() { adoptChildren(); }
};

}  // namespace

// A time below 1 counts as none: with created_at 0 and updated_at 86400 the card shows the latter,
// and with neither usable the date is empty.
QString NoticeCard::date(const Notice& notice) {
  if (notice.created_at.value_or(0) >= 1) return Format::date(*notice.created_at);
  if (notice.updated_at.value_or(0) >= 1) return Format::date(*notice.updated_at);
  return QString();
}

QString NoticeCard::excerptText(const Notice& notice) {
  return notice.lines ? QStringList(*notice.lines).join(QLatin1Char(' ')) : QString();
}

NoticeCard::NoticeCard(const Notice& notice, bool read, std::function<void(const Notice&)> open,
                       QWidget* parent)
    : Card(kRadius, parent), notice_(notice) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* button = new CardButton([this, open = std::move(open)] {
    if (open) open(notice_);
  });
  button_ = button;
  auto* column = new QVBoxLayout(button);
  column->setContentsMargins(22, 20, 22, 14);
  column->setSpacing(0);

  title_ =
      new HTMLInlineText(notice.title.value_or(QString()), 16, QFont::DemiBold, Theme::text, 1);
  column->addWidget(title_);
  column->addSpacing(10);
  excerpt_ = new HTMLInlineText(excerptText(notice), 13, QFont::Normal, Theme::secondary, 2);
  column->addWidget(excerpt_);
  column->addWidget(new ShopDivider(16, 12));

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  date_ = new TextLabel(date(notice), 12, QFont::Normal, Theme::secondary);
  row->addWidget(date_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  mark_ = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  row->addWidget(mark_, 0, Qt::AlignVCenter);
  row->addSpacing(4);
  chevron_ =
      new SymbolView(QStringLiteral("chevron.right"), 10, Theme::secondary, Icon::Weight::Semibold);
  row->addWidget(chevron_, 0, Qt::AlignVCenter);
  column->addLayout(row);
  button->adopt();

  body()->addWidget(button);
  setRead(read);
}

void NoticeCard::setNotice(const Notice& notice, bool read) {
  if (!(notice == notice_)) {
    notice_ = notice;
    title_->setHtml(notice.title.value_or(QString()));
    excerpt_->setHtml(excerptText(notice));
    date_->setText(date(notice));
    // Needed when the new notice has the same mark as the last one: setRead() then returns early,
    // and the button would keep the old notice's name.
    button_->setAccessibleName(spokenName(notice_, read_));
  }
  setRead(read);
}

void NoticeCard::setRead(bool read) {
  // read_ starts out false, so without markShown_ the first call for an unread notice would return
  // here and leave the mark empty.
  if (markShown_ && read == read_) return;
  markShown_ = true;
  read_ = read;
  const Paint::Color colour = read ? Paint::Color(Theme::secondary) : Paint::Color(Theme::danger);
  mark_->setText(read ? L::translate(QStringLiteral("已读"))
                      : L::translate(QStringLiteral("未读")));
  mark_->setFont(Paint::font(12, read ? QFont::Normal : QFont::DemiBold));
  mark_->setColor(colour);
  chevron_->setColor(colour);
  button_->setAccessibleName(spokenName(notice_, read_));
}

QString NoticeCard::spokenName(const Notice& notice, bool read) {
  QStringList lines{HTML::plain(notice.title)};
  lines.append(read ? L::translate(QStringLiteral("已读")) : L::translate(QStringLiteral("未读")));
  // A notice without a date adds no empty part to the spoken name.
  if (const QString shown = date(notice); !shown.isEmpty()) lines.append(shown);
  return SpokenText::join(lines);
}
