#pragma once

#include "model/AppModel.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"

#include <QString>

#include <memory>
#include <optional>

// The composition root: creates the one model and the application delegate,
// and installs every hook of the model and every page and action slot of the
// feature layers. Nothing below this layer includes a layer above its own;
// where a view needs a page or an action of a higher layer it calls a slot of
// AppModel::features, which each feature layer's install function fills here.
class Program {
 public:
  struct Options {
    // Tests give the stand-in core's socket, a virtual clock and defaults.
    AppModel::Environment environment;
    // AppDelegate::tenantID() when absent.
    std::optional<QString> tenant;
    AppDelegate::Options delegate;
  };

  Program();
  explicit Program(Options options);
  ~Program();

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // A later start of the program hands its arguments to this one: the
  // window comes to the front (not for a launch at login).
  void acceptHandoffs(SingleInstance& instance);

  AppModel& model() const { return *model_; }
  AppDelegate& delegate() const { return *delegate_; }

 private:
  void install();

  std::unique_ptr<AppModel> model_;
  std::unique_ptr<AppDelegate> delegate_;
};
