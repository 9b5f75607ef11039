#include "support/TicketChat.h"

#include "base/L.h"
#include "base/Theme.h"
#include "core/Unchanged.h"
#include "model/AppModel.h"
#include "model/DialogCall.h"
#include "model/Tasks.h"
#include "support/TicketBubble.h"
#include "support/TicketText.h"
#include "ui/access/Accessibility.h"
#include "ui/controls/Busy.h"
#include "ui/controls/IconCircleButton.h"
#include "ui/controls/StyledButton.h"
#include "ui/controls/TextEditorBox.h"
#include "ui/controls/ThinScrollBar.h"
#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/DialogRoom.h"
#include "ui/dialogs/ErrorLine.h"
#include "ui/page/Headers.h"
#include "ui/page/TabStops.h"
#include "ui/paint/FocusRing.h"
#include "ui/paint/Paint.h"
#include "ui/rows/Forms.h"
#include "ui/text/TextLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kRefreshMs = 30'000;
constexpr int kMessagesHeight = 340;
constexpr int kMessagesFloor = 200;
constexpr int kEditorHeight = 76;

// What a bubble's height depends on: its side, and roughly how many lines its
// text takes. The bubbles in sight are measured anyway.
VirtualGrid::HeightClass heightClass(const TicketMessage& message) {
  constexpr qsizetype kCharactersPerLine = 28;
  constexpr qsizetype kMostLines = 60;
  const QString text = message.message.value_or(QString());
  const qsizetype lines =
      std::min(kMostLines, text.count(QLatin1Char('\n')) + text.size() / kCharactersPerLine);
  return {int(lines) * 2 + (TicketText::mine(message) ? 1 : 0), false};
}

// The recessed box behind the messages.
class MessageWell : public QWidget {
 public:
  MessageWell() { setFixedHeight(kMessagesHeight); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint::fill(p, rect(), 10, Theme::bg());
  }
};

}  // namespace

TicketChat::TicketChat(AppModel& m, qint64 id, std::function<void()> onClosed, QWidget* parent)
    : QWidget(parent), m_(m), id_(id), onClosed_(std::move(onClosed)), dialogId_(openDialogId(m)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());
  well_ = buildMessages();
  layout->addWidget(well_);
  layout->addWidget(buildReply());

  // Ctrl+Return (Command-Return on macOS) sends, while sending is possible.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
      if (Busy::pressable(parts_.send)) Tasks::spawn(send());
    });
  }
  connect(&m_, &AppModel::dialogChanged, this, &TicketChat::leftScreen);
  // Tab out of the messages goes round the dialog, also when they are its
  // last stop (a closed ticket has no editor after them).
  TabStops::setRing(this);
  render();
}

TicketChat::~TicketChat() = default;

bool TicketChat::event(QEvent* event) {
  if (DialogRoom::changed(event)) fitMessages();
  return QWidget::event(event);
}

void TicketChat::fitMessages() {
  const std::optional<int> room = DialogRoom::of(this);
  if (!room) return;
  const QMargins margins = layout()->contentsMargins();
  const int rest = margins.top() + margins.bottom() + parts_.close->parentWidget()->sizeHint().height() +
                   (parts_.replyArea->isHidden() ? 0 : parts_.replyArea->sizeHint().height());
  const int height = std::clamp(*room - rest, kMessagesFloor, kMessagesHeight);
  if (height != well_->height()) well_->setFixedHeight(height);
}

// --- Building ----------------------------------------------------------------------------

QWidget* TicketChat::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 14);
  row->setSpacing(0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  parts_.title = Accessibility::heading(new TextLabel(QString(), 17, QFont::DemiBold, Theme::text));
  parts_.meta = new TextLabel(QString(), 12, QFont::Normal, Theme::secondary);
  texts->addWidget(parts_.title);
  texts->addWidget(parts_.meta);
  row->addLayout(texts, 1);
  row->addSpacing(12);
  parts_.close = HeaderButtons::close([this] { closeSelf(); });
  row->addWidget(parts_.close, 0, Qt::AlignTop);
  return header;
}

QWidget* TicketChat::buildMessages() {
  auto* well = new MessageWell;
  auto* wellLayout = new QVBoxLayout(well);
  wellLayout->setContentsMargins(0, 0, 0, 0);
  QScrollArea* area = ThinScrollBar::verticalArea(nullptr);
  parts_.messages = area;
  area->setWidgetResizable(true);

  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(14, 12, 14, 4);
  stack->setSpacing(12);
  parts_.placeholder = new TextLabel(QString(), 13, QFont::Normal, Theme::secondary);
  parts_.placeholder->setMode(TextLabel::Mode::wrap);
  FocusRing::attach(parts_.placeholder, 6);
  stack->addWidget(parts_.placeholder);
  VirtualGridOf<TicketBubble, TicketMessage>::Cells cells;
  cells.make = [] { return new TicketBubble(TicketMessage{}); };
  cells.fill = [](TicketBubble& bubble, const TicketMessage& message, qsizetype) {
    bubble.setMessage(message);
  };
  cells.heightClass = heightClass;
  cells.spoken = [](const TicketMessage& message, qsizetype) {
    VirtualGrid::Spoken spoken;
    spoken.name = TicketBubble::labelText(message) + QStringLiteral(", ") +
                  message.message.value_or(QString());
    return spoken;
  };
  // The bubbles keep a margin for the focus ring: 12 apart all the same.
  const QMargins ring = TicketBubble::ringMargins();
  VirtualGrid::Shape shape;
  shape.rowSpacing = 12 - ring.top() - ring.bottom();
  shape.cornerRadius = 12;
  list_ = new VirtualGridOf<TicketBubble, TicketMessage>(
      shape, KeyedRecords<TicketMessage>::KeyAt([](const TicketMessage&, qsizetype index) {
        return index;
      }),
      std::move(cells));
  list_->setAccessibleName(L::translate(QStringLiteral("消息")));
  list_->hide();
  stack->addWidget(list_);
  parts_.closedNotice =
      new TextLabel(L::translate(QStringLiteral("工单已关闭。如有新问题，请提交新的工单。")), 12,
                    QFont::Normal, Theme::secondary);
  parts_.closedNotice->setMode(TextLabel::Mode::wrap);
  parts_.closedNotice->setAlignment(Qt::AlignHCenter);
  stack->addWidget(Forms::padded(parts_.closedNotice, 4, 4));
  parts_.newerTooLarge =
      new TextLabel(L::translate(QStringLiteral("较新的消息太大，无法在这里加载。")), 12,
                    QFont::Normal, Theme::secondary);
  parts_.newerTooLarge->setMode(TextLabel::Mode::wrap);
  parts_.newerTooLarge->setAlignment(Qt::AlignHCenter);
  // A stop of the keyboard's, so that a reader finds it among the messages.
  FocusRing::attach(parts_.newerTooLarge, 6);
  Accessibility::setNote(parts_.newerTooLarge, parts_.newerTooLarge->text(), QString(), false);
  stack->addWidget(Forms::padded(parts_.newerTooLarge, 4, 4));
  auto* end = new QWidget;
  end->setFixedHeight(1);
  stack->addWidget(end);
  stack->addStretch(1);
  area->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turned it on
  wellLayout->addWidget(area);

  // A list that grows while it should show its end keeps following it, until
  // the user scrolls it.
  // A slide on its way there aims at the end as it is at each step.
  connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    if (followEnd_ && !slide_) parts_.messages->verticalScrollBar()->setValue(max);
  });
  connect(area->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
    followEnd_ = false;
    if (slide_) slide_->stop();
  });
  return well;
}

QWidget* TicketChat::buildReply() {
  auto* reply = new QWidget;
  parts_.replyArea = reply;
  auto* column = new QVBoxLayout(reply);
  column->setContentsMargins(0, 14, 0, 0);
  column->setSpacing(0);
  parts_.editor = new TextEditorBox(QString(), QString());
  parts_.editor->setFixedHeight(kEditorHeight);
  connect(parts_.editor, &TextEditorBox::textChanged, this, [this](const QString& text) {
    reply_ = text;
    render();
  });
  column->addWidget(parts_.editor);
  parts_.error = ErrorLine::newText();
  column->addWidget(Forms::padded(parts_.error, 6, 0));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 10, 0, 0);
  buttons->setSpacing(0);
  parts_.closeTicket =
      new StyledButton(L::translate(QStringLiteral("关闭工单")), TextButtonStyle{Theme::link},
                       [this] { Tasks::spawn(closeTicket()); });
  parts_.send = new StyledButton(L::translate(QStringLiteral("发送")), LookDialogPrimary{},
                                 [this] { Tasks::spawn(send()); });
  buttons->addWidget(parts_.closeTicket, 0, Qt::AlignVCenter);
  buttons->addStretch(1);
  buttons->addWidget(parts_.send, 0, Qt::AlignVCenter);
  column->addLayout(buttons);
  return reply;
}

// --- Lifecycle ---------------------------------------------------------------------------

void TicketChat::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  Tasks::spawn(load());
  QPointer<TicketChat> self(this);
  timer_ = m_.clock().repeat(kRefreshMs, [self] {
    if (self) Tasks::spawn(self->load());
  });
  scrollToEnd(false);
}

void TicketChat::leftScreen() {
  if (ended_) return;
  if (m_.dialog() && m_.dialog()->id == dialogId_) return;
  ended_ = true;
  timer_.reset();
  if (onClosed_) onClosed_();
}

void TicketChat::closeSelf() {
  closeOwnDialog(m_, dialogId_);
}

// --- State -------------------------------------------------------------------------------

QString TicketChat::cacheKey() const {
  return QStringLiteral("ticket.") + QString::number(id_);
}

bool TicketChat::waiting() const {
  return !ticket_ || !TicketText::replied(*ticket_);
}

QString TicketChat::key(const std::optional<Ticket>& ticket) {
  if (!ticket) return QString();
  const QList<TicketMessage> messages = ticket->messages.value_or(QList<TicketMessage>{});
  const qint64 last = messages.isEmpty() ? 0 : messages.last().created_at.value_or(0);
  return QString::number(messages.size()) + QLatin1Char('|') + QString::number(last) +
         QLatin1Char('|') +
         (TicketText::closed(*ticket) ? QStringLiteral("true") : QStringLiteral("false"));
}

QString TicketChat::key() const {
  return key(ticket_);
}

QString TicketChat::placeholder() const {
  if (waiting()) return L::translate(QStringLiteral("请等待技术支持回复"));
  return L::translate(QString::fromUtf8(
      L::byPlatform(L::key("输入补充说明，⌘ + Enter 发送"), L::key("输入补充说明，Ctrl + Enter 发送"))));
}

void TicketChat::setReply(const QString& text) {
  parts_.editor->setText(text);
  reply_ = text;
  render();
}

QList<TicketBubble*> TicketChat::bubbles() const {
  return list_->shownCells();
}

// --- Actions -----------------------------------------------------------------------------

QCoro::Task<> TicketChat::load() {
  if (!ticket_) {
    if (std::optional<Ticket> cached = m_.memo<Ticket>(cacheKey())) {
      ticket_ = std::move(cached);
      render();
    }
  }
  // A failure of kind "auth" closes the dialog and ends the sign-in.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::endsSignIn};
  DialogCall::Reply<TicketChat, Ticket> outcome =
      co_await DialogCall::run(m_, this, dialogId_, m_.core.ticket(id_), kRules);
  if (!outcome.view()) co_return;
  if (outcome.tooLarge) {
    showTooLarge();
    co_return;
  }
  if (!outcome.value) {
    // With a ticket on screen the failure goes unseen; the next tick tries again.
    if (outcome.error && !ticket_) {
      error_ = outcome.error;
      render();
    }
    co_return;
  }
  Ticket answer = std::move(*outcome.value);
  if (ticket_) {
    answer = co_await Unchanged::kept(*ticket_, std::move(answer));
    if (!outcome.view() || !outcome.model()) co_return;
  }
  m_.setMemo(cacheKey(), answer);
  ticket_ = std::move(answer);
  error_.reset();
  tooLarge_ = false;
  // A closed ticket gets no more answers: the refresh stops for good.
  if (TicketText::closed(*ticket_)) timer_.reset();
  render();
}

void TicketChat::showTooLarge() {
  tooLarge_ = true;
  error_.reset();
  // The copy shown stays, and so do the reply and "关闭工单": a line under
  // it says that it is not the whole conversation any more. It stays in the
  // cache too, so that the next opening shows it the same way.
  // A conversation only grows: every refresh would bring the same answer
  // back, read through to its end.
  timer_.reset();
  render();
}

QCoro::Task<> TicketChat::send() {
  if (sending_ || !ticket_ || reply_.trimmed().isEmpty()) co_return;
  sending_ = true;
  // A new try takes the last one's outcome away: the same failure again is
  // news, and is heard again.
  error_.reset();
  render();
  // Every kind of failure alike, "auth" included: it stays in the error line.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary};
  // As typed: the trim above only tells whether there is anything to send.
  const DialogCall::Reply<TicketChat> outcome =
      co_await DialogCall::run(m_, this, dialogId_, m_.core.replyTicket(id_, reply_), kRules);
  if (!outcome.view()) co_return;
  if (!outcome.succeeded()) {
    if (outcome.error) error_ = outcome.error;
    sending_ = false;
    render();
    co_return;
  }
  setReply(QString());
  co_await load();
  if (!outcome.view()) co_return;
  sending_ = false;
  // The render below disables the editor while support has not answered,
  // and "发送" now that the editor is empty.
  QWidget* focus = QApplication::focusWidget();
  if ((waiting() || focus == parts_.send) && TabStops::holds(parts_.replyArea, focus))
    focusNewest();
  render();
}

QCoro::Task<> TicketChat::closeTicket() {
  if (closing_) co_return;
  // The button goes away with the reply area: the focus moves to the
  // dialog's close button rather than into the first message.
  const bool hadFocus = parts_.closeTicket->hasFocus();
  closing_ = true;
  if (hadFocus) parts_.close->setFocus(Qt::OtherFocusReason);
  error_.reset();
  render();
  // Every kind of failure alike, "auth" included: it stays in the error line.
  static constexpr DialogCall::Rules kRules{.auth = DialogCall::Auth::ordinary};
  const DialogCall::Reply<TicketChat> outcome =
      co_await DialogCall::run(m_, this, dialogId_, m_.core.closeTicket(id_), kRules);
  if (AppModel* model = outcome.model(); model && outcome.succeeded()) {
    model->show(L::translate(QStringLiteral("工单已关闭")));
  }
  if (!outcome.view()) co_return;
  if (!outcome.succeeded()) {
    if (outcome.error) error_ = outcome.error;
    closing_ = false;
    render();
    co_return;
  }
  co_await load();
  if (!outcome.view()) co_return;
  closing_ = false;
  render();
}

// --- Drawing -----------------------------------------------------------------------------

void TicketChat::render() {
  parts_.title->setText(ticket_ ? TicketText::subject(ticket_->subject)
                                : L::translate(QStringLiteral("工单详情")));
  parts_.meta->setVisible(ticket_.has_value());
  if (ticket_) {
    parts_.meta->setText(TicketText::priority(ticket_->level) + QStringLiteral(" · ") +
                         TicketText::status(*ticket_));
  }
  renderMessages();

  const bool open = ticket_ && !TicketText::closed(*ticket_);
  if (open == parts_.replyArea->isHidden()) {
    parts_.replyArea->setVisible(open);
    fitMessages();
  }
  parts_.editor->setPlaceholder(placeholder());
  // While a reply is sent the editor keeps the cursor and takes no typing.
  parts_.editor->setEnabled(!waiting() || sending_);
  parts_.editor->setBusy(sending_);
  // The user came to write: once the first load opens the editor, the
  // cursor waits there.
  if (!editorFocused_ && open && parts_.editor->isEnabled()) {
    editorFocused_ = true;
    parts_.editor->setFocus(Qt::OtherFocusReason);
  }
  // A ticket closed when it first shows is there to be read: the keyboard
  // goes from the close button the dialog opened on to the newest message,
  // unless the user has moved it meanwhile.
  if (!firstShown_ && ticket_) {
    firstShown_ = true;
    if (!open && !list_->isHidden() && focusStillAtStart()) {
      list_->setCurrentIndex(list_->count() - 1);
      list_->setFocus(Qt::OtherFocusReason);
      list_->revealCurrent();
    }
  }
  parts_.error->parentWidget()->setVisible(error_.has_value());
  parts_.error->setText(error_.value_or(QString()));
  Busy::set(parts_.closeTicket, closing_);
  // Busy while it sends, and enabled until then: it keeps the focus it has.
  parts_.send->setEnabled(sending_ || (!waiting() && !reply_.trimmed().isEmpty()));
  Busy::set(parts_.send, sending_);

  const QString now = key();
  if (now != shownKey_) {
    const bool first = shownKey_.isEmpty();
    shownKey_ = now;
    if (!now.isEmpty()) scrollToEnd(!first);
  }
}

bool TicketChat::focusStillAtStart() const {
  const QWidget* focus = QApplication::focusWidget();
  return !focus || focus == this || focus == parts_.close || focus == parts_.placeholder ||
         !isAncestorOf(focus);
}

void TicketChat::renderMessages() {
  // Before the first answer: the loading text, or why the first load failed.
  parts_.placeholder->setVisible(!ticket_);
  if (tooLarge_) {
    parts_.placeholder->setText(L::translate(QStringLiteral("工单对话太大，无法在这里显示。")));
  } else {
    parts_.placeholder->setText(error_ ? *error_ : L::translate(QStringLiteral("正在加载…")));
  }
  parts_.placeholder->setColor(error_ ? Paint::Color(Theme::danger)
                                      : Paint::Color(Theme::secondary));
  // In place of the conversation, the keyboard's stop that says why.
  Accessibility::setNote(parts_.placeholder, parts_.placeholder->text(), QString(), false);
  parts_.closedNotice->parentWidget()->setVisible(ticket_ && TicketText::closed(*ticket_));
  parts_.newerTooLarge->parentWidget()->setVisible(ticket_ && tooLarge_);

  // Each bubble is known by its place in the conversation; an answer that
  // brings nothing new redraws nothing.
  const QList<TicketMessage> messages =
      ticket_ ? ticket_->messages.value_or(QList<TicketMessage>{}) : QList<TicketMessage>{};
  if (messages == list_->list()) return;
  // The keyboard enters the conversation at its newest message, and stays
  // with it as messages come, until the user moves to another.
  const qsizetype current = list_->currentIndex();
  const bool atNewest = current < 0 || current == list_->count() - 1;
  list_->setList(messages);
  list_->setVisible(!messages.isEmpty());
  if (atNewest && !TabStops::holds(list_, QApplication::focusWidget()))
    list_->setCurrentIndex(list_->count() - 1);
}

// Sending locks the editor until support answers: the keyboard goes on from
// the message just sent, in sight, rather than wherever Qt drops a focus
// taken from a disabled control.
void TicketChat::focusNewest() {
  if (list_->count() > 0 && list_->isVisibleTo(this)) {
    list_->setCurrentIndex(list_->count() - 1);
    list_->setFocus(Qt::OtherFocusReason);
    list_->revealCurrent();
  } else {
    parts_.closeTicket->setFocus(Qt::OtherFocusReason);
  }
}

void TicketChat::scrollToEnd(bool animated) {
  // Until the user scrolls, the list keeps to its end while the new messages
  // are laid out and the range grows.
  followEnd_ = true;
  QTimer::singleShot(0, this, [this, animated] {
    QScrollBar* bar = parts_.messages->verticalScrollBar();
    if (slide_) slide_->stop();
    if (!animated || !isVisible()) {
      bar->setValue(bar->maximum());
      return;
    }
    // The end moves while the slide runs: a bubble that comes into sight is
    // measured then, and the range grows by what its estimate lacked. So each
    // step goes its share of the way to the end as it is now, and the last
    // one lands on it.
    auto* slide = new QVariantAnimation(this);
    slide_ = slide;
    slide->setDuration(250);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    const int from = bar->value();
    connect(slide, &QVariantAnimation::valueChanged, bar, [bar, from](const QVariant& part) {
      bar->setValue(from + int(std::lround((bar->maximum() - from) * part.toDouble())));
    });
    connect(slide, &QAbstractAnimation::finished, this, [this, bar] {
      if (followEnd_) bar->setValue(bar->maximum());
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
  });
}
