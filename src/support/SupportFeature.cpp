/*
 * Fills the model's support slots with closures that build a page, start the unread check or open
 * the chat when the slot is called. They hold a plain pointer to the model, so it must outlive
 * each call.
 */
#include "support/SupportFeature.h"

#include "model/AppModel.h"
#include "model/Tasks.h"
#include "support/ChatHelperEngine.h"
#include "support/NoticesPage.h"
#include "support/SupportChat.h"
#include "support/TicketsPage.h"
#include "support/UnreadNotices.h"

SupportFeature::EngineSource SupportFeature::helperEngine() {
  return []() -> ChatEngine* {
    // Built on the first call and shared by later ones; callers must not delete it.
    static ChatHelperEngine engine;
    return &engine;
  };
}

void SupportFeature::install(AppModel& m, std::function<QWidget*()> mainWindow,
                             EngineSource engine) {
  AppModel* model = &m;
  Features& f = m.features;
  f.ticketListView = [model]() -> QWidget* { return new TicketsPage(*model); };
  f.noticesPage = [model]() -> QWidget* { return new NoticesPage(*model); };
  f.refreshUnreadOnce = [model] { Tasks::spawn(UnreadNotices::refreshUnreadOnce(*model)); };
  f.raiseSupportChat = [] { return SupportChat::raiseCurrent(); };
  f.openSupportChat = [model, mainWindow, engine](const QString& url) {
    SupportChat::open(*model, url, engine ? engine() : nullptr, mainWindow);
  };
}
