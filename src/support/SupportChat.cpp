/*
 * Runs one live-chat panel from opening to deletion: picks a window from the engine or a plain
 * local one, places it, loads the support address and turns what the window reports into status
 * text, page display or closing. open() closes the former panel, registers the new one and calls
 * show(), which places the window before it loads. Window events come back through the
 * ChatWindowEvents overrides, where hasEngine_, pageShown_, failed_ and closing_ decide whether a
 * late report still counts. The static rules at the top have no state and build the addresses, the
 * profile id, the account script and the frames that the panel uses. Closing takes effect at once
 * through closing_, while the object itself is deleted later from the event loop.
 */
#include "support/SupportChat.h"

#include "base/Format.h"
#include "base/L.h"
#include "base/Theme.h"
#include "model/Appearance.h"
#include "model/Tasks.h"
#include "support/LocalChatWindow.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 560;
constexpr int kMinHeight = 320;
constexpr int kInset = 20;
// Compared with the absolute value of the model's clock skew, limit included: 120 and -120 both
// count as a wrong clock, 119 does not.
constexpr qint64 kSkewLimit = 120;
constexpr double kGiB = 1073741824.0;

// The pointer clears itself when the panel is destroyed, so callers see null rather than a
// dangling address. It does not own the panel.
QPointer<SupportChat>& currentChat() {
  static QPointer<SupportChat> chat;
  return chat;
}

QString fromLatin1(const char* text) {
  return QString::fromLatin1(text);
}

// The scheme exactly as written: "HTTPS://…" is no web address here.
QString schemeText(const QString& address) {
  // No colon, or one in first place, gives an empty scheme, which matches nothing it is compared
  // with.
  const qsizetype colon = address.indexOf(QLatin1Char(':'));
  return colon > 0 ? address.left(colon) : QString();
}

// The dot is part of the suffix test: "client.crisp.chat" passes, while "notcrisp.chat" does not.
bool vendorHost(const QString& host) {
  const QString vendor = fromLatin1(SupportChat::kVendorHost);
  const QString h = host.toLower();
  return h == vendor || h.endsWith(QLatin1Char('.') + vendor);
}

// One code point of a text: a scalar, or a surrogate without its partner.
struct CodePoint {
  char32_t value = 0;
  bool lone = false;
};

// Joins each valid surrogate pair into one scalar and flags a half without its partner, leaving
// the caller to choose: percentEncoded() refuses such a text, js() escapes it.
QList<CodePoint> codePoints(const QString& text) {
  QList<CodePoint> out;
  for (qsizetype i = 0; i < text.size();) {
    const QChar unit = text.at(i);
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      out.append({QChar::surrogateToUcs4(unit, text.at(i + 1)), false});
      i += 2;
    } else {
      out.append({unit.unicode(), unit.isSurrogate()});
      i += 1;
    }
  }
  return out;
}

// Relies on the order of Qt's category enum, where the marks and the numbers are neighbours and
// form one range, and the letters form the other.
bool alphanumeric(char32_t c) {
  const QChar::Category category = QChar::category(c);
  return (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other) ||
         (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

// Letters, marks and digits of any script stay; everything else becomes %XX
// of its UTF-8 bytes, upper-case. None for a text that is not valid Unicode.
std::optional<QString> percentEncoded(const QString& text) {
  QString out;
  for (const CodePoint& point : codePoints(text)) {
    if (point.lone) return std::nullopt;
    const QString character = QString::fromUcs4(&point.value, 1);
    if (alphanumeric(point.value)) {
      out += character;
      continue;
    }
    // Encoding goes by byte, so one character can give several groups: "@" becomes %40, and "€"
    // becomes %E2%82%AC.
    for (const char byte : character.toUtf8()) {
      out += QLatin1Char('%');
      // The cast keeps bytes above 0x7F from turning negative where char is signed; the padding
      // turns a single digit such as A into 0A.
      out += QString::number(static_cast<unsigned char>(byte), 16)
                 .toUpper()
                 .rightJustified(2, QLatin1Char('0'));
    }
  }
  return out;
}

// The elements are pasted in as JavaScript source, so a text has to go through js() first. The
// name c is the variable that crispScript() declares around these calls.
QString command(const QStringList& elements) {
  return QStringLiteral("c.push([") + elements.join(QLatin1Char(',')) + QStringLiteral("]);");
}

QString array(const QStringList& elements) {
  return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Cents as yuan with at most two decimals and no trailing zeros: 1250 → 12.5.
QString balanceText(qint64 cents) {
  return Format::trimmed(double(cents) / 100.0, 2);
}

// Divides by 1024³ although the label reads GB: 1610612736 bytes give "1.50 GB".
QString gbText(qint64 bytes) {
  return Format::fixed(double(bytes) / kGiB, 2) + QStringLiteral(" GB");
}

}  // namespace

// --- Rules -----------------------------------------------------------------------------

bool SupportChat::isWeb(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool SupportChat::isVendorPage(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && vendorHost(url.host());
}

QUuid SupportChat::profileID(const std::optional<QString>& email) {
  const QString s = Format::trimBlanks(email.value_or(QString())).toLower();
  const QString name = s.isEmpty() ? QStringLiteral("guest") : QStringLiteral("u-") + s;
  QByteArray bytes = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).left(16);
  // Sets the UUID version digit to 5 and keeps the low four bits: 0xAB becomes 0x5B. The digest is
  // the first half of a SHA-256, so a standard version 5 routine, which uses SHA-1, gives other
  // ids.
  bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x50);
  // Sets the top two bits to the RFC 4122 variant: 0xFF becomes 0xBF.
  bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
  return QUuid::fromRfc4122(bytes);
}

QString SupportChat::withEmail(const QString& address, const std::optional<QString>& email) {
  // Only the vendor's own https pages learn the address: any other page
  // that merely mentions the vendor gets nothing.
  const QUrl url(address, QUrl::TolerantMode);
  // The scheme is read from the raw text because url.scheme() would already be lower-cased.
  if (schemeText(address) != QLatin1String("https") || !vendorHost(url.host())) return address;
  if (!email) return address;
  const QString trimmed = Format::trimBlanks(*email);
  // An address that already names an e-mail keeps it, so the parameter is not added twice.
  if (trimmed.isEmpty() || address.contains(QLatin1String("user_email="))) return address;
  const std::optional<QString> encoded = percentEncoded(trimmed);
  if (!encoded) return address;
  return address + QStringLiteral("&user_email=") + *encoded;
}

QString SupportChat::js(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const CodePoint& point : codePoints(text)) {
    const char32_t c = point.value;
    // A surrogate without its partner is escaped too rather than written
    // into the script as broken UTF-16.
    if (point.lone || c <= 0x1F || c == u'<' || c == u'>' || c == 0x2028 || c == 0x2029) {
      out +=
          QStringLiteral("\\u") + QString::number(uint(c), 16).rightJustified(4, QLatin1Char('0'));
    } else if (c == u'"' || c == u'\\') {
      out += QLatin1Char('\\');
      out += QChar(char16_t(c));
    } else {
      out += QString::fromUcs4(&c, 1);
    }
  }
  out += QLatin1Char('"');
  return out;
}

// The script looks for the widget every 250 ms, since the page can finish before the widget
// exists, and gives up on the 61st miss, after about 15 seconds. The timer is cleared before the
// commands are pushed, so they run once per injection. Without an e-mail the account part is left
// out and the chat is still shown and opened.
QString SupportChat::crispScript(const std::optional<Account>& account) {
  QString script = QStringLiteral(
      "(function(){var n=0;var t=setInterval(function(){var "
      "c=window.$crisp;if(c&&c.push){clearInterval(t);try{");
  const QString email = account && account->email ? Format::trimBlanks(*account->email) : QString();
  if (!email.isEmpty()) {
    QString nickname = email;
    for (const QString& piece : email.split(QLatin1Char('@'))) {
      if (!piece.isEmpty()) {
        nickname = piece;
        break;
      }
    }
    const bool hasPlan = account->has_plan.value_or(false);
    QString expiry = QStringLiteral("-");
    if (hasPlan) {
      const qint64 at = account->expired_at.value_or(0);
      // The time is in seconds and shown as a local date; zero, a negative or an absent value on a
      // plan counts as one without an end.
      expiry = at > 0 ? QDateTime::fromSecsSinceEpoch(at).toString(QStringLiteral("yyyy-MM-dd"))
                      : QStringLiteral("长期有效");
    }
    const QString plan = hasPlan ? account->plan_name.value_or(QString()) : QStringLiteral("-");
    const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("Balance"), balanceText(account->balance.value_or(0))},
        {QStringLiteral("Plan"), plan},
        {QStringLiteral("ExpireTime"), expiry},
        {QStringLiteral("UsedTraffic"), gbText(account->used.value_or(0))},
        {QStringLiteral("AllTraffic"), gbText(account->total.value_or(0))},
    };
    QStringList data;
    for (const auto& [key, value] : pairs) data.append(array({js(key), js(value)}));
    script +=
        command({js(QStringLiteral("set")), js(QStringLiteral("user:email")), array({js(email)})});
    script += command(
        {js(QStringLiteral("set")), js(QStringLiteral("user:nickname")), array({js(nickname)})});
    // The nesting matters: the outer array is the argument list, and its single argument is the
    // list of key and value pairs, as in [[["Balance","12.5"],…]].
    script += command(
        {js(QStringLiteral("set")), js(QStringLiteral("session:data")), array({array(data)})});
  }
  script += command({js(QStringLiteral("do")), js(QStringLiteral("chat:show"))});
  script += command({js(QStringLiteral("do")), js(QStringLiteral("chat:open"))});
  script += QStringLiteral("}catch(e){}}else if(++n>60){clearInterval(t);}},250);})();");
  return script;
}

// The sign of the code is ignored, so -107 and 107 are the same failure. The panel's own timeout
// has code 0 in the connection domain and therefore does not count.
bool SupportChat::isTLSError(const ChatLoadFailure& failure) {
  if (failure.domain == ChatLoadFailure::Domain::certificate) return true;
  if (failure.domain != ChatLoadFailure::Domain::connection) return false;
  // The handshake failures among the connection errors: protocol, version or
  // cipher mismatch, and the client certificate asked for or refused.
  switch (std::abs(failure.code)) {
    case 107:
    case 110:
    case 113:
    case 117:
      return true;
    default:
      return false;
  }
}

// A main window at (100, 50) of 1200 by 800 gives a panel at (900, 270), 560 high. One 300 high
// would leave 220, so the minimum of 320 applies and the panel starts 40 above the window's top
// edge.
QRect SupportChat::frameBeside(const QRect& mainFrame) {
  const int height = std::max(kMinHeight, std::min(kHeight, mainFrame.height() - 80));
  return QRect(mainFrame.x() + mainFrame.width() - kWidth - kInset,
               mainFrame.y() + mainFrame.height() - kInset - height, kWidth, height);
}

QRect SupportChat::frameCentred(const QRect& area) {
  return QRect(area.center() - QPoint(kWidth / 2, kHeight / 2), QSize(kWidth, kHeight));
}

// --- The panel -------------------------------------------------------------------------

SupportChat* SupportChat::current() {
  return currentChat();
}

SupportChat* SupportChat::open(AppModel& model, const QString& url, ChatEngine* engine,
                               std::function<QWidget*()> mainWindow) {
  // close() empties currentChat() at once but deletes the old panel later; its destructor clears
  // the entry only if it still points to itself, so the new panel stays registered.
  if (SupportChat* old = currentChat()) old->close();
  auto* chat = new SupportChat(model, url, engine, std::move(mainWindow));
  currentChat() = chat;
  chat->show();
  return chat;
}

bool SupportChat::raiseCurrent() {
  SupportChat* chat = currentChat();
  if (!chat) return false;
  chat->raise();
  return true;
}

// openedIn_ records the phase at opening, which followPhase() compares with later ones. Whatever
// the engine does, the constructor leaves window_ set, and setStatus() depends on that.
SupportChat::SupportChat(AppModel& model, const QString& url, ChatEngine* engine,
                         std::function<QWidget*()> mainWindow)
    : model_(model), url_(url), mainWindow_(std::move(mainWindow)), openedIn_(model.phase().kind) {
  if (engine) {
    const std::optional<QString> email = model_.account() ? model_.account()->email : std::nullopt;
    ChatProfile profile;
    // A guest's chat is kept off the record: nothing of it outlives the panel.
    if (email && !Format::trimBlanks(*email).isEmpty()) {
      profile.storageName = profileID(email).toString(QUuid::WithoutBraces);
    }
    profile.userAgentSuffix = fromLatin1(kUserAgentSuffix);
    profile.applicationName = QCoreApplication::applicationName();
    profile.organizationName = QCoreApplication::organizationName();
    window_ = engine->open(profile, *this);
    hasEngine_ = window_ != nullptr;
  }
  if (window_) {
    window_->setTitle(L::translate(QStringLiteral("在线客服")));
    window_->setDark(Theme::isDark());
    setStatus(L::translate(QStringLiteral("正在连接客服…")));
  } else {
    useLocalWindow(engine ? engine->trouble() : ChatTrouble::missing);
  }

  connect(&model_, &AppModel::phaseChanged, this, &SupportChat::followPhase);
  connect(Appearance::notifier(), &Appearance::Signals::changed, this, [this](bool dark) {
    if (window_) window_->setDark(dark);
  });
  // The model goes with the program: so does the chat.
  connect(&model_, &QObject::destroyed, this, [this] { delete this; });
}

SupportChat::~SupportChat() {
  // Set before the window goes, so that a report it makes while being destroyed is ignored. The
  // window is dropped here, with the other members still alive, because it holds a reference to
  // this object.
  closing_ = true;
  if (currentChat() == this) currentChat() = nullptr;
  if (attachedTo_) attachedTo_->removeEventFilter(this);
  window_.reset();
}

QString SupportChat::troubleText(ChatTrouble trouble) {
  switch (trouble) {
    case ChatTrouble::asRoot:
      return L::translate(
          QStringLiteral("在线客服不能以 root 身份运行，请以普通用户身份打开本软件"));
    case ChatTrouble::ended:
      return L::translate(QStringLiteral("在线客服意外中断，请关闭此窗口后重新打开"));
    case ChatTrouble::slow:
      return L::translate(QStringLiteral("在线客服打开时间过长，请关闭此窗口后重试"));
    case ChatTrouble::missing:
      break;
  }
  return L::translate(QStringLiteral("无法打开在线客服：网页组件缺失或已损坏，请重新安装本软件"));
}

// Assigning window_ destroys the former window, so this must not run inside a call from that
// window. The cast is written out because the events base is private, and make_unique could not
// convert to it from outside the class.
void SupportChat::useLocalWindow(ChatTrouble trouble) {
  window_ = std::make_unique<LocalChatWindow>(static_cast<ChatWindowEvents&>(*this));
  hasEngine_ = false;
  window_->setTitle(L::translate(QStringLiteral("在线客服")));
  setStatus(troubleText(trouble));
}

void SupportChat::setStatus(const QString& text) {
  statusText_ = text;
  window_->setStatus(text);
}

// Compares the kind alone, so other changes within the same phase leave the chat open. The auth
// phase closes it even if it was opened there.
void SupportChat::followPhase() {
  const AppModel::Phase& phase = model_.phase();
  if (phase == AppModel::Phase::auth || phase.kind != openedIn_) close();
}

ChatPlacement SupportChat::placement() const {
  QWidget* window = mainWindow_ ? mainWindow_() : nullptr;
  if (window && window->isVisible()) return {frameBeside(window->frameGeometry()), window};
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kWidth, kHeight);
  return {frameCentred(area), nullptr};
}

// Also runs again when a lost window is replaced, so the filter on the former main window is
// removed first. attachedAt_ is the base from which eventFilter() measures the next move.
void SupportChat::place() {
  const ChatPlacement where = placement();
  window_->place(where);
  if (attachedTo_) attachedTo_->removeEventFilter(this);
  attachedTo_ = where.beside;
  if (!where.beside) return;
  attachedAt_ = where.beside->pos();
  where.beside->installEventFilter(this);
}

// Passes on the difference rather than a new frame: a main window going from (100, 50) to (130,
// 40) shifts the panel by (30, -10), which keeps any offset the user gave it. The event is not
// consumed, so the main window still handles it.
bool SupportChat::eventFilter(QObject* watched, QEvent* event) {
  if (watched == attachedTo_ && event->type() == QEvent::Move && window_) {
    const QPoint now = attachedTo_->pos();
    window_->moveBy(now - attachedAt_);
    attachedAt_ = now;
  }
  return QObject::eventFilter(watched, event);
}

void SupportChat::show() {
  place();
  raise();
  if (!hasEngine_) return;
  const std::optional<QString> email = model_.account() ? model_.account()->email : std::nullopt;
  const QUrl address(withEmail(url_, email), QUrl::TolerantMode);
  if (!address.isValid() || address.isEmpty()) {
    // Rather than "connecting" for ever.
    failed({ChatLoadFailure::Domain::other, 0, QString()});
    return;
  }
  window_->load(address);
  // The number marks this load, so a timer left from an earlier show() finds a different load_ and
  // does nothing.
  Tasks::spawn(timeOutLater(++load_));
}

void SupportChat::raise() {
  if (window_) window_->show();
}

void SupportChat::close() {
  if (!closing_) windowWillClose();
}

// The panel can be deleted during the sleep, so self is tested before any member is read. The load
// is stopped before the failure is reported.
QCoro::Task<> SupportChat::timeOutLater(quint64 load) {
  QPointer<SupportChat> self(this);
  co_await model_.clock().sleep(kLoadTimeoutMs);
  if (!self || closing_ || load != load_ || pageShown_ || failed_ || !hasEngine_) co_return;
  window_->stop();
  failed({ChatLoadFailure::Domain::connection, 0, QStringLiteral("timed out")});
}

// Reached from close(), a phase change or the window's own report, so deletion waits for the event
// loop instead of destroying objects that are still on the call stack. The registration is cleared
// now, so raiseCurrent() no longer finds a closing panel.
void SupportChat::windowWillClose() {
  if (closing_) return;
  closing_ = true;
  if (attachedTo_) attachedTo_->removeEventFilter(this);
  if (window_) window_->stop();
  disconnect(&model_, &AppModel::phaseChanged, this, nullptr);
  if (currentChat() == this) currentChat() = nullptr;
  deleteLater();
}

// --- Web view events -------------------------------------------------------------------

bool SupportChat::allowsNavigation(const QUrl& url) {
  if (url.isEmpty()) return false;
  // Nothing leaves for another application: mail and custom links stop here.
  return isWeb(url) || url.toString() == QLatin1String("about:blank");
}

void SupportChat::newWindowRequested(const QUrl& url, bool userGesture) {
  // A page's scripts open nothing by themselves; the user's own clicks
  // open a few pages a minute, which is more than a chat needs.
  if (!userGesture || url.isEmpty() || !isWeb(url)) return;
  const qint64 now = model_.clock().nowMs();
  // A rolling minute, not a fixed one: after pages at 0, 10, 20, 30 and 40 s, a request at 50 s is
  // refused, and one at 60 s passes because the first has expired. Refused requests are not
  // recorded and do not lengthen the wait.
  opens_.removeIf([now](qint64 at) { return now - at >= 60'000; });
  if (opens_.size() >= kOpensPerMinute) {
    qWarning("live chat: a page asked for more than %d new windows in a minute", kOpensPerMinute);
    return;
  }
  opens_.append(now);
  model_.open(url.toString(QUrl::FullyEncoded));
}

// pageShown_ makes later failures and the timeout harmless. The vendor test uses the window's
// current address, and the script is sent again after each finished navigation to a vendor page.
void SupportChat::navigationFinished(const QUrl&) {
  if (!hasEngine_) return;
  pageShown_ = true;
  window_->showPage();
  if (isVendorPage(window_->url())) window_->runScript(crispScript(model_.account()));
}

void SupportChat::navigationFailed(const ChatLoadFailure& failure) {
  failed(failure);
}

// A failure after a page was shown leaves that page in place. Certificates are valid between two
// dates, so a secure-connection failure together with a large clock skew is blamed on the system
// time; without a known skew the network message is used.
void SupportChat::failed(const ChatLoadFailure& failure) {
  if (pageShown_ || !hasEngine_) return;
  failed_ = true;
  const std::optional<qint64> skew = model_.status().clock_skew;
  if (isTLSError(failure) && skew && std::llabs(*skew) >= kSkewLimit) {
    setStatus(L::translate(QString::fromUtf8(L::byPlatform(
        L::key("系统时间不对，客服页面打不开。请在系统设置 → 通用 → 日期与时间里打开「自动设置时间和日期」，然后重新打开"),
        L::key("系统时间不对，客服页面打不开。请在桌面的日期与时间设置里打开自动同步时间，然后重新打开")))));
    return;
  }
  setStatus(L::translate(QStringLiteral("客服页面加载失败，请检查网络后重新打开")));
}

void SupportChat::windowClosed() {
  windowWillClose();
}

void SupportChat::windowLost(ChatTrouble why) {
  if (closing_ || !hasEngine_) return;
  // The engine's window is gone: the program's own says so in its place.
  // Later, since the window being lost is the one reporting it.
  hasEngine_ = false;
  // The panel can be closed before the timer fires, hence the second look at closing_. The new
  // window has no position yet and is not shown, so it is placed and raised as in show().
  QTimer::singleShot(0, this, [this, why] {
    if (closing_) return;
    useLocalWindow(why);
    place();
    raise();
  });
}
