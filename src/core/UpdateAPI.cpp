// The update endpoints of CoreClient.
#include "core/CoreClient.h"

// The choice travels in the query: without refresh the parameter is left out entirely, not sent as
// 0.
QCoro::Task<UpdateInfo> CoreClient::update(bool refresh) const {
  return send<UpdateInfo>(QString("GET"),
                          refresh ? QString("/v1/update?refresh=1") : QString("/v1/update"));
}

QCoro::Task<UpdateInfo> CoreClient::updateDownload(bool again) const {
  return send<UpdateInfo>(QString("POST"), again ? QString("/v1/update/download?again=1")
                                                 : QString("/v1/update/download"));
}

// The answer is read as an AdvancedOK, not as an optional one, and then dropped.
QCoro::Task<> CoreClient::installUpdate() const {
  return discard(send<AdvancedOK>(QString("POST"), QString("/v1/update/install")));
}
