/*
 * Joins an engine profile, a page and a view widget into one chat view, and turns the engine's
 * callbacks into calls on events_. A navigation is a question: the engine waits for the returned
 * bool. New windows and load results are only reported. Loads, stops and scripts go straight to
 * page_, and the destructor takes the three objects down in a fixed order.
 */
#include "WebChatView.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Both HTTP domains become http, and the code travels beside it unchanged: a failure with status
// 404 arrives as http with code 404. Domains without a case become other.
ChatLink::LoadFailure::Domain domainOf(QWebEngineLoadingInfo::ErrorDomain domain) {
  switch (domain) {
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
      return ChatLink::LoadFailure::Domain::connection;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
      return ChatLink::LoadFailure::Domain::certificate;
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
      return ChatLink::LoadFailure::Domain::http;
    case QWebEngineLoadingInfo::DnsErrorDomain:
      return ChatLink::LoadFailure::Domain::dns;
    case QWebEngineLoadingInfo::InternalErrorDomain:
      return ChatLink::LoadFailure::Domain::internal;
    default:
      return ChatLink::LoadFailure::Domain::other;
  }
}

}  // namespace

// The page asks the panel before every navigation.
class WebChatView::Page : public QWebEnginePage {
 public:
  // The argument chooses the page's profile but does not make it the parent, so the page has no
  // owner in Qt's tree and WebChatView deletes it.
  Page(QWebEngineProfile* profile, ChatPageEvents& events)
      : QWebEnginePage(profile), events_(events) {}

 protected:
  // The navigation type and the main-frame flag are left unused: a frame is asked about just like
  // the page itself. Returning false cancels the navigation.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return events_.allowsNavigation(url);
  }

 private:
  ChatPageEvents& events_;
};

WebChatView::WebChatView(const ChatLink::Profile& profile, ChatPageEvents& events, QWidget* parent)
    : QWidget(parent), events_(events) {
  profile_ = profile.storageName.isEmpty() ? new QWebEngineProfile(this)
                                           : new QWebEngineProfile(profile.storageName, this);
  if (!profile.userAgentSuffix.isEmpty()) {
    profile_->setHttpUserAgent(profile_->httpUserAgent() + QLatin1Char(' ') +
                               profile.userAgentSuffix);
  }
  page_ = new Page(profile_, events_);
  // A page of the chat never reaches local files.
  page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  // A script opens a window only from the user's click: a page that opens
  // dozens on load would otherwise start the browser as often.
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);

  QObject::connect(page_, &QWebEnginePage::newWindowRequested, this,
                   [this](QWebEngineNewWindowRequest& request) {
                     // The request is never given a page to open in, so the engine drops it when
                     // this returns.
                     events_.newWindowRequested(request.requestedUrl(), request.isUserInitiated());
                   });
  QObject::connect(page_, &QWebEnginePage::loadingChanged, this,
                   [this](const QWebEngineLoadingInfo& info) {
                     switch (info.status()) {
                       case QWebEngineLoadingInfo::LoadSucceededStatus:
                         // The same address url() returns, which ChatHelper compares with a script
                         // command's url before running it.
                         events_.navigationFinished(page_->url());
                         break;
                       case QWebEngineLoadingInfo::LoadFailedStatus:
                         events_.navigationFailed(
                             {domainOf(info.errorDomain()), info.errorCode(), info.errorString()});
                         break;
                       // A load that starts, or is stopped, is not reported.
                       default:
                         break;
                     }
                   });

  view_ = new QWebEngineView;
  view_->setPage(page_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
}

// Left to Qt, the profile would go as a child of this widget, while the page, which has no parent,
// would not go at all.
WebChatView::~WebChatView() {
  // The page goes before its profile, as the engine requires.
  delete view_;
  delete page_;
  delete profile_;
}

// The page asks acceptNavigationRequest() for this load too, so one ordered by the program still
// waits for its answer.
void WebChatView::load(const QUrl& url) {
  page_->load(url);
}

void WebChatView::stop() {
  page_->triggerAction(QWebEnginePage::Stop);
}

// Returns before the script has run: the engine runs it asynchronously in its own process.
void WebChatView::runScript(const QString& script) {
  page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

QUrl WebChatView::url() const {
  return page_->url();
}

void WebChatView::setBackground(const QColor& colour) {
  page_->setBackgroundColor(colour);
}
