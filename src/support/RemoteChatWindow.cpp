#include "support/RemoteChatWindow.h"

#include "support/LocalChatWindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace {

// The helper's process. One that is still running when it is destroyed (the
// program quits during a chat) gets a moment to end by itself first: the
// engine writes the chat's cookies on its way out.
class HelperProcess : public QProcess {
 public:
  static constexpr int kQuitWaitMs = 3000;

  ~HelperProcess() override {
    if (state() != NotRunning && !waitForFinished(kQuitWaitMs)) kill();
  }
};

// A helper asked to end is left to it, then killed when it takes too long.
void letEnd(QProcess* process) {
  process->setParent(QCoreApplication::instance());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QTimer::singleShot(RemoteChatWindow::kEndLimitMs, process, [process] { process->kill(); });
}

}  // namespace

RemoteChatWindow::RemoteChatWindow(const QString& program, const ChatProfile& profile,
                                   ChatWindowEvents& events, Limits limits)
    : events_(events),
      limits_(limits),
      process_(new HelperProcess),
      reader_(limits.maxLine),
      standIn_(std::make_unique<LocalChatWindow>(events)) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The helper's windows go to the display the program uses.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
  process_->setProcessEnvironment(environment);
  // The engine's own messages join the program's.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(process_, &QProcess::readyReadStandardOutput, this, &RemoteChatWindow::readEvents);
  // Reported from the event loop: a start can fail inside start(), before
  // the panel holds this window.
  connect(process_, &QProcess::finished, this, &RemoteChatWindow::ended, Qt::QueuedConnection);
  connect(
      process_, &QProcess::errorOccurred, this,
      [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) ended();
      },
      Qt::QueuedConnection);
  QTimer::singleShot(limits_.startMs, this, [this] {
    if (standIn_) giveUp("its panel did not come up in time", ChatTrouble::slow);
  });
  second_.start();
  process_->start(program, {});
  send(ChatLink::kProfile, ChatLink::toJson(profile));
}

RemoteChatWindow::~RemoteChatWindow() {
  if (!process_) return;
  disconnect(process_, nullptr, this, nullptr);
  if (process_->state() == QProcess::NotRunning) {
    delete process_;
    return;
  }
  send(ChatLink::kClose);
  process_->closeWriteChannel();
  letEnd(process_);
}

void RemoteChatWindow::send(const char* kind, const QJsonObject& fields) {
  if (!process_ || lost_) return;
  process_->write(ChatLink::line(kind, fields));
  // Commands pile up in memory while the helper does not read them.
  if (process_->bytesToWrite() > limits_.maxUnwritten) giveUp("it does not read its commands");
}

void RemoteChatWindow::setTitle(const QString& title) {
  if (standIn_) standIn_->setTitle(title);
  send(ChatLink::kTitle, {{QStringLiteral("text"), title}});
}

void RemoteChatWindow::setStatus(const QString& text) {
  if (standIn_) standIn_->setStatus(text);
  send(ChatLink::kStatus, {{QStringLiteral("text"), text}});
}

void RemoteChatWindow::setDark(bool dark) {
  if (standIn_) standIn_->setDark(dark);
  send(ChatLink::kDark, {{QStringLiteral("on"), dark}});
}

void RemoteChatWindow::place(const ChatPlacement& placement) {
  // Only X11 lets a window of one process sit above another's: elsewhere
  // (Wayland) the desktop places the panel.
  qint64 parent = 0;
  if (placement.beside && QGuiApplication::platformName() == QLatin1String("xcb")) {
    parent = qint64(placement.beside->winId());
  }
  if (standIn_) standIn_->place(placement);
  const QRect& frame = placement.frame;
  send(ChatLink::kPlace, {{QStringLiteral("x"), frame.x()},
                          {QStringLiteral("y"), frame.y()},
                          {QStringLiteral("width"), frame.width()},
                          {QStringLiteral("height"), frame.height()},
                          {QStringLiteral("parent"), parent}});
}

void RemoteChatWindow::moveBy(const QPoint& delta) {
  if (standIn_) standIn_->moveBy(delta);
  send(ChatLink::kMoveBy, {{QStringLiteral("dx"), delta.x()}, {QStringLiteral("dy"), delta.y()}});
}

void RemoteChatWindow::show() {
  if (standIn_) standIn_->show();
  send(ChatLink::kShow);
}

void RemoteChatWindow::showPage() {
  send(ChatLink::kShowPage);
}

void RemoteChatWindow::load(const QUrl& url) {
  send(ChatLink::kLoad, {{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
}

void RemoteChatWindow::stop() {
  send(ChatLink::kStop);
}

void RemoteChatWindow::runScript(const QString& script) {
  // The helper runs it only while the page is still where the panel saw it.
  send(ChatLink::kScript, {{QStringLiteral("script"), script},
                           {QStringLiteral("url"), url_.toString(QUrl::FullyEncoded)}});
}

void RemoteChatWindow::readEvents() {
  if (lost_) return;
  QPointer<RemoteChatWindow> self(this);
  reader_.append(process_->readAllStandardOutput());
  while (self && !lost_) {
    const std::optional<QJsonObject> event = reader_.next();
    if (reader_.overflowed()) {
      giveUp("it sent a line over the limit");
      return;
    }
    if (!event) break;
    if (!count()) {
      giveUp("it sent events faster than the limit");
      return;
    }
    handle(*event);
  }
}

bool RemoteChatWindow::count() {
  if (second_.elapsed() >= 1000) {
    second_.restart();
    eventsThisSecond_ = 0;
  }
  return ++eventsThisSecond_ <= limits_.maxEventsPerSecond;
}

void RemoteChatWindow::handle(const QJsonObject& event) {
  const QString kind = ChatLink::kindOf(event);
  const QUrl url(event.value(QStringLiteral("url")).toString());
  if (kind == QLatin1String(ChatLink::kShown)) {
    // The helper's panel covers the stand-in: the stand-in goes.
    standIn_.reset();
  } else if (kind == QLatin1String(ChatLink::kNavigate)) {
    const bool allow = events_.allowsNavigation(url);
    send(ChatLink::kAnswer, {{QStringLiteral("id"), event.value(QStringLiteral("id"))},
                             {QStringLiteral("allow"), allow}});
  } else if (kind == QLatin1String(ChatLink::kNewWindow)) {
    events_.newWindowRequested(url, event.value(QStringLiteral("user")).toBool());
  } else if (kind == QLatin1String(ChatLink::kFinished)) {
    url_ = url;
    events_.navigationFinished(url);
  } else if (kind == QLatin1String(ChatLink::kFailed)) {
    events_.navigationFailed(ChatLink::failureFrom(event));
  } else if (kind == QLatin1String(ChatLink::kClosed)) {
    events_.windowClosed();
  }
}

void RemoteChatWindow::ended() {
  if (lost_) return;
  lost_ = true;
  QString how;
  if (process_ && process_->error() == QProcess::FailedToStart) {
    how = process_->errorString();
  } else if (process_ && process_->exitStatus() == QProcess::CrashExit) {
    how = QStringLiteral("crashed");
  } else if (process_) {
    how = QStringLiteral("exit code %1").arg(process_->exitCode());
  }
  qWarning().noquote() << "live chat: the chat helper ended by itself:" << how;
  events_.windowLost(ChatTrouble::ended);
}

void RemoteChatWindow::giveUp(const char* why, ChatTrouble trouble) {
  if (lost_) return;
  lost_ = true;
  qWarning().noquote() << "live chat: the chat helper was ended:" << why;
  if (process_) {
    disconnect(process_, &QProcess::readyReadStandardOutput, this, nullptr);
    process_->kill();
  }
  events_.windowLost(trouble);
}
