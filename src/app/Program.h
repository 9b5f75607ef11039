#pragma once

#include "model/AppModel.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The composition root: creates the one model and the application delegate,
// and fills every slot of AppModel::features, the one way up: the model's own
// calls to the window and its dialogs, and the pages and actions of the
// feature layers. Nothing below this layer includes a layer above its own;
// where the model or a view needs something of a higher layer it calls a
// slot, which this root fills itself (the window) or through the install
// function of the layer that owns what the slot calls.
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

  // Every slot but the window's, as the program fills them on its model;
  // mainWindow gives the window the live chat sits beside. Tests that drive
  // a model of their own wire it the same way.
  static void installFeatures(AppModel& m, std::function<QWidget*()> mainWindow);
  // The one accessibility factory and every layer's makers of the interfaces
  // of its painted controls, and the gate in front of the reader's bridge
  // (installFeatures calls it too).
  static void installAccessibility();

 private:
  void install();

  // What every window relies on, installed before the delegate builds one:
  // the screen reader's factory (Qt keeps the first interface it makes for an
  // object) and gate, the Return key's filter for focused buttons and the focus keeper
  // of controls that are busy. The first member, so it is made first.
  struct WindowGlobals {
    WindowGlobals();
  };
  WindowGlobals globals_;
  std::unique_ptr<AppModel> model_;
  std::unique_ptr<AppDelegate> delegate_;
};
