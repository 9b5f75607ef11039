// The update endpoints of CoreClient. The advanced-settings document and the
// rule listing have no method of their own: AdvancedStore sends them.
#include "core/CoreClient.h"

QCoro::Task<UpdateInfo> CoreClient::update(bool refresh) const {
  return send<UpdateInfo>(QString("GET"),
                          refresh ? QString("/v1/update?refresh=1") : QString("/v1/update"));
}

QCoro::Task<UpdateInfo> CoreClient::updateDownload(bool again) const {
  return send<UpdateInfo>(QString("POST"), again ? QString("/v1/update/download?again=1")
                                                 : QString("/v1/update/download"));
}
