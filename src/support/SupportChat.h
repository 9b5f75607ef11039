#pragma once

#include "core/AccountModels.h"
#include "model/AppModel.h"
#include "support/ChatWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The live-chat panel: a small window beside the main window that shows the
// provider's support page in a web view. On the chat vendor's own pages it
// hands the widget the user's e-mail and a summary of the account and asks it
// to open the chat. At most one exists (current()); closing the panel ends
// it, and so does any change of the phase (a sign-out, or a guest signing
// in), so that one account's chat never carries over into another's.
//
// This object decides; its window (ChatWindow) shows. The web engine's window
// runs in a helper program that ends with the chat; where the engine cannot
// run, or its helper ends by itself, a window of the program says so in place
// of the page.
class SupportChat : public QObject, private ChatWindowEvents {
  Q_OBJECT

 public:
  // The chat vendor, whose pages receive the account script.
  static constexpr const char* kVendorHost = "crisp.chat";
  // Added to the engine's user agent, so the vendor's widget serves its full version.
  static constexpr const char* kUserAgentSuffix = "Version/18.0 Safari/605.1.15";
  static constexpr qint64 kLoadTimeoutMs = 60'000;
  // Pages the browser opens for the chat in a minute at most: each is a
  // browser start, and a page could ask for dozens.
  static constexpr int kOpensPerMinute = 5;

  // Builds the panel's window, with its status line; shows and loads
  // nothing. mainWindow gives the window to sit beside (null or hidden: the
  // panel is centred on the screen). A null engine, or one that cannot start,
  // gives the program's own window with the message of the engine's trouble.
  SupportChat(AppModel& model, const QString& url, ChatEngine* engine,
              std::function<QWidget*()> mainWindow);
  ~SupportChat() override;

  // The open panel, or null.
  static SupportChat* current();
  // Replaces the open panel (if any) with a new one for the address and shows it.
  static SupportChat* open(AppModel& model, const QString& url, ChatEngine* engine,
                           std::function<QWidget*()> mainWindow);
  // Brings the open panel to the front; false when none is open.
  static bool raiseCurrent();

  // Places the panel, shows it and starts loading the page.
  void show();
  // Brings the panel to the front.
  void raise();
  // Closes the panel, which ends this object.
  void close();

  // A load failed before any page was shown: says why on the label.
  void failed(const ChatLoadFailure& failure);

  QString url() const { return url_; }
  ChatWindow* window() const { return window_.get(); }
  // Whether the window is the engine's (false: the program's own, which
  // only says why there is no page).
  bool hasEngine() const { return hasEngine_; }
  // The status line's text.
  QString statusText() const { return statusText_; }
  // What the status line says for a chat without a page, and what to do.
  static QString troubleText(ChatTrouble trouble);
  bool pageShown() const { return pageShown_; }

  // --- Rules -------------------------------------------------------------------------
  // The scheme is exactly "http" or "https".
  static bool isWeb(const QUrl& url);
  // An https page of the chat vendor: its host is the vendor's or ends with
  // "." and the vendor's.
  static bool isVendorPage(const QUrl& url);
  // The web data store of an account: a name-based UUID of "u-" and the
  // trimmed, lower-cased e-mail, or of "guest" without one.
  static QUuid profileID(const std::optional<QString>& email);
  // The address with "&user_email=" and the percent-encoded e-mail appended,
  // for a vendor page without one; any other address unchanged.
  static QString withEmail(const QString& address, const std::optional<QString>& email);
  // The script that hands the account to the vendor's widget and opens it.
  static QString crispScript(const std::optional<Account>& account);
  // The text as a JavaScript string literal.
  static QString js(const QString& text);
  // A failure of the secure connection or of the server's certificate.
  static bool isTLSError(const ChatLoadFailure& failure);
  // Where the panel sits beside a main window with that frame: 380 wide,
  // 20 inside its right and bottom edges, its height the window's less 80,
  // kept within 320 and 560.
  static QRect frameBeside(const QRect& mainFrame);
  // Where it sits on its own: 380 by 560, centred in the area.
  static QRect frameCentred(const QRect& area);

 protected:
  // Follows the main window while attached to it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // ChatWindowEvents
  bool allowsNavigation(const QUrl& url) override;
  void newWindowRequested(const QUrl& url, bool userGesture) override;
  void navigationFinished(const QUrl& url) override;
  void navigationFailed(const ChatLoadFailure& failure) override;
  void windowClosed() override;
  void windowLost(ChatTrouble why) override;

  // Makes the program's own window, saying why there is no page.
  void useLocalWindow(ChatTrouble trouble);
  void setStatus(const QString& text);
  ChatPlacement placement() const;
  void place();
  void followPhase();
  void windowWillClose();
  QCoro::Task<> timeOutLater(quint64 load);

  AppModel& model_;
  QString url_;
  std::function<QWidget*()> mainWindow_;
  std::unique_ptr<ChatWindow> window_;
  bool hasEngine_ = false;
  QString statusText_;
  QPointer<QWidget> attachedTo_;
  QPoint attachedAt_;
  AppModel::Phase::Kind openedIn_;
  bool pageShown_ = false;
  bool failed_ = false;
  bool closing_ = false;
  quint64 load_ = 0;
  // When the browser opened a page for the chat, within the last minute.
  QList<qint64> opens_;
};
