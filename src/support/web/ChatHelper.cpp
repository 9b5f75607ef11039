/*
 * Turns bytes from the input descriptor into commands for the panel and its web view, and writes
 * the page's reports back as events. Normally the socket notifier starts the work: one read, then
 * each whole command in turn. A navigation instead blocks in allowsNavigation(), which reads the
 * same pipe itself and sets other commands aside in pending_; runCommands() takes those first, so
 * order holds. Once ending_ is set, no further command runs and navigations are refused.
 */
#include "ChatHelper.h"

#include "base/Theme.h"
#include "support/panel/ChatPanelView.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace {

QString text(const QJsonObject& command, const char* key) {
  return command.value(QLatin1String(key)).toString();
}

// A field that is missing or not a whole number reads as 0, so a moveBy with only dx leaves the
// height alone.
int number(const QJsonObject& command, const char* key) {
  return command.value(QLatin1String(key)).toInt();
}

// The engine's description of a failure is for the log: a line is enough.
constexpr qsizetype kMaxFailureText = 1000;

bool is(const QString& kind, const char* name) {
  return kind == QLatin1String(name);
}

}  // namespace

ChatHelper::ChatHelper(int in, int out)
    : in_(in),
      out_(out),
      notifier_(new QSocketNotifier(in, QSocketNotifier::Read, this)),
      panel_(std::make_unique<ChatPanelView>()) {
  // Set before the native window exists: changing the flags of a shown widget hides it.
  panel_->setWindowFlag(Qt::Tool);
  panel_->installEventFilter(this);
  connect(notifier_, &QSocketNotifier::activated, this, &ChatHelper::readCommands);
  connect(panel_.get(), &ChatPanelView::closed, this, [this] {
    // A close that comes once the helper is ending is not the user's, so it is not reported.
    if (ending_) return;
    send(ChatLink::kClosed);
    end();
  });
}

// ending_ comes first, so that whatever the page asks or reports while it is torn down starts
// nothing new. Resetting the panel here also puts it ahead of mainWindow_, its window's transient
// parent, which reverse member order would destroy first.
ChatHelper::~ChatHelper() {
  ending_ = true;
  // The page goes before the engine does.
  panel_.reset();
}

// True does not mean that bytes came: a timeout or an interrupting signal gives true as well. One
// call reads at most 64 KiB; a longer command builds up in reader_ over several calls.
bool ChatHelper::readSome(int waitMs) {
  pollfd pipe{in_, POLLIN, 0};
  const int ready = ::poll(&pipe, 1, waitMs);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[65536];
  const ssize_t got = ::read(in_, buffer, sizeof buffer);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  reader_.append(QByteArray(buffer, got));
  return true;
}

void ChatHelper::readCommands() {
  if (!readSome(0)) {
    end();
    return;
  }
  runCommands();
}

void ChatHelper::runCommands() {
  while (!ending_) {
    std::optional<QJsonObject> command;
    // What was set aside is older than anything still in reader_.
    if (!pending_.isEmpty()) {
      command = pending_.takeFirst();
    } else {
      command = reader_.next();
    }
    if (!command) return;
    handle(*command);
  }
}

void ChatHelper::handle(const QJsonObject& command) {
  const QString kind = ChatLink::kindOf(command);
  if (is(kind, ChatLink::kProfile)) {
    profile_ = ChatLink::profileFrom(command);
    // The engine keeps its data under the program's names.
    if (!profile_.applicationName.isEmpty()) {
      QCoreApplication::setApplicationName(profile_.applicationName);
    }
    QCoreApplication::setOrganizationName(profile_.organizationName);
  } else if (is(kind, ChatLink::kTitle)) {
    panel_->setWindowTitle(text(command, "text"));
  } else if (is(kind, ChatLink::kStatus)) {
    panel_->setStatus(text(command, "text"));
  } else if (is(kind, ChatLink::kDark)) {
    Theme::setDark(command.value(QStringLiteral("on")).toBool());
    // Without a view there is nothing to do: web() gives a new one the background then in effect.
    if (web_) web_->setBackground(Theme::bg());
    panel_->appearanceChanged();
  } else if (is(kind, ChatLink::kPlace)) {
    place(command);
  } else if (is(kind, ChatLink::kMoveBy)) {
    panel_->move(panel_->pos() + QPoint(number(command, "dx"), number(command, "dy")));
  } else if (is(kind, ChatLink::kShow)) {
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    panel_->takeFocus();
    // The program shows a panel of its own until this one is up.
    if (!std::exchange(shownSent_, true)) send(ChatLink::kShown);
  } else if (is(kind, ChatLink::kShowPage)) {
    panel_->showPage();
  } else if (is(kind, ChatLink::kLoad)) {
    web().load(QUrl(text(command, "url")));
  } else if (is(kind, ChatLink::kStop)) {
    if (web_) web_->stop();
  } else if (is(kind, ChatLink::kScript)) {
    // Only on the page the program decided for: a page that has moved on
    // since gets nothing.
    if (web_ && web_->url() == QUrl(text(command, "url"))) web_->runScript(text(command, "script"));
  } else if (is(kind, ChatLink::kClose)) {
    end();
  }
  // An answer that comes here was given up on.
}

void ChatHelper::place(const QJsonObject& command) {
  const qint64 parent = command.value(QStringLiteral("parent")).toInteger();
  // The first parent stays: a later place command with another id only moves and resizes the
  // panel.
  if (parent != 0 && !mainWindow_) {
    mainWindow_.reset(QWindow::fromWinId(WId(parent)));
    // Asking for the id makes the native window, without which windowHandle() is null and there is
    // nothing to attach.
    panel_->winId();
    keepAboveMainWindow();
  }
  panel_->resize(number(command, "width"), number(command, "height"));
  panel_->move(number(command, "x"), number(command, "y"));
}

void ChatHelper::keepAboveMainWindow() {
  if (mainWindow_ && panel_->windowHandle()) {
    panel_->windowHandle()->setTransientParent(mainWindow_.get());
  }
}

bool ChatHelper::eventFilter(QObject* watched, QEvent* event) {
  // The page's view, once it draws, has the panel's window made again.
  if (watched == panel_.get() && event->type() == QEvent::WinIdChange) keepAboveMainWindow();
  return QObject::eventFilter(watched, event);
}

// Makes the view on the first load, from profile_ as it then stands. The profile command must
// therefore come earlier; a later one does not reach an existing view.
WebChatView& ChatHelper::web() {
  if (!web_) {
    web_ = new WebChatView(profile_, *this);
    web_->setBackground(Theme::bg());
    panel_->setPage(web_);
  }
  return *web_;
}

// Also false when the write fails, after end() has run. The length is checked before the first
// byte goes out, so a refused event leaves no half line in the pipe.
bool ChatHelper::send(const char* kind, const QJsonObject& fields) {
  QByteArray line = ChatLink::line(kind, fields);
  if (line.size() > ChatLink::kMaxEventLine) return false;
  while (!line.isEmpty()) {
    const ssize_t written = ::write(out_, line.constData(), size_t(line.size()));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // The program is gone.
      end();
      return false;
    }
    line.remove(0, written);
  }
  return true;
}

bool ChatHelper::allowsNavigation(const QUrl& url) {
  if (ending_) return false;
  const qint64 id = ++asked_;
  // An address too long to ask about is no page of a chat.
  if (!send(ChatLink::kNavigate, {{QStringLiteral("id"), id},
                                  {QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}})) {
    return false;
  }
  // What else comes meanwhile runs after this navigation has its answer.
  QTimer::singleShot(0, this, &ChatHelper::runCommands);
  const QDeadlineTimer deadline(kAnswerLimitMs);
  while (!ending_) {
    while (const std::optional<QJsonObject> message = reader_.next()) {
      // The id must match: if question 3 timed out and its answer comes while question 4 waits, it
      // goes to pending_ and handle() later ignores it.
      if (is(ChatLink::kindOf(*message), ChatLink::kAnswer) &&
          message->value(QStringLiteral("id")).toInteger() == id) {
        return message->value(QStringLiteral("allow")).toBool();
      }
      pending_.append(*message);
    }
    // Checked after the reader is drained, so an answer that came with the last read still counts.
    if (deadline.hasExpired()) return false;
    if (!readSome(int(deadline.remainingTime()))) {
      // Deferred to the event loop, so that the engine gets its refusal before the panel is
      // hidden.
      QTimer::singleShot(0, this, &ChatHelper::end);
      return false;
    }
  }
  return false;
}

void ChatHelper::newWindowRequested(const QUrl& url, bool userGesture) {
  send(ChatLink::kNewWindow, {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                              {QStringLiteral("user"), userGesture}});
}

void ChatHelper::navigationFinished(const QUrl& url) {
  // The page shows either way; an address too long to send only gets no script.
  if (!send(ChatLink::kFinished, {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}})) {
    send(ChatLink::kFinished, {{QStringLiteral("url"), QString()}});
  }
}

void ChatHelper::navigationFailed(const ChatLink::LoadFailure& failure) {
  ChatLink::LoadFailure told = failure;
  // Even with each character escaped as six bytes of JSON, 1000 come to about 6 KB, far below
  // kMaxEventLine.
  told.text.truncate(kMaxFailureText);
  send(ChatLink::kFailed, ChatLink::toJson(told));
}

// May be called repeatedly; only the first call acts. The notifier is switched off because a
// closed pipe stays readable and would keep firing until the loop ends.
void ChatHelper::end() {
  if (ending_) return;
  ending_ = true;
  notifier_->setEnabled(false);
  if (panel_) panel_->hide();
  QCoreApplication::quit();
}
