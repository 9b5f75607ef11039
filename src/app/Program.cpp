/*
 * Assembles the program in a fixed order: window globals, the model, the delegate built on it,
 * then the callbacks in the model's feature slots. Those callbacks close a loop, since the model
 * reaches back to the window that the delegate owns. Teardown starts at the delegate, so the slots
 * outlive what they call.
 */
#include "app/Program.h"

#include "account/AccountFeature.h"
#include "network/NetworkFeature.h"
#include "richtext/RichTextAccessibility.h"
#include "shell/ShellAccessibility.h"
#include "shell/UpdateDialog.h"
#include "shop/ShopFeature.h"
#include "support/SupportFeature.h"
#include "ui/access/Accessibility.h"
#include "ui/access/ReaderGate.h"
#include "ui/controls/ReturnPress.h"
#include "ui/dialogs/ShopConfirmDialog.h"
#include "wallet/WalletFeature.h"

#include <QPointer>

Program::Program() : Program(Options{}) {}

Program::WindowGlobals::WindowGlobals() {
  installAccessibility();
  ReturnPress::install();
}

Program::Program(Options options)
    : model_(std::make_unique<AppModel>(options.tenant.value_or(AppDelegate::tenantID()),
                                        options.environment)),
      delegate_(std::make_unique<AppDelegate>(*model_, std::move(options.delegate))) {
  install();
}

// The delegate goes first: its window and tray read the model.
Program::~Program() {
  delegate_.reset();
}

void Program::acceptHandoffs(SingleInstance& instance) {
  // The delegate is also the connection's context: Qt drops the connection when it is destroyed,
  // so the captured raw pointer is not used after that.
  QObject::connect(&instance, &SingleInstance::handedOver, delegate_.get(),
                   [delegate = delegate_.get()](const SingleInstance::Handoff& handoff) {
                     delegate->applicationOpenedAgain(handoff.arguments, handoff.activationToken);
                   });
}

void Program::install() {
  AppModel& m = *model_;
  // The slots stay in the model after the destructor has reset the delegate; the guarded pointer
  // then makes them do nothing or return null.
  QPointer<AppDelegate> delegate(delegate_.get());
  m.features.onNeedWindow = [delegate] {
    if (delegate) delegate->showWindow();
  };
  installFeatures(m, [delegate]() -> QWidget* { return delegate ? delegate->window() : nullptr; });
}

void Program::installAccessibility() {
  Accessibility::install();
  RichTextAccessibility::install();
  ShellAccessibility::install();
  // What reaches a reader: no typed password, no noise of recycled cells.
  ReaderGate::install();
}

void Program::installFeatures(AppModel& m, std::function<QWidget*()> mainWindow) {
  // Under a Program this is the second call, after the one in WindowGlobals, so each install
  // function behind it must tolerate repeats.
  installAccessibility();
  UpdateDialog::install(m);
  ShopConfirmDialog::install(m);

  AccountFeature::install(m);
  ShopFeature::install(m);
  WalletFeature::install(m);
  SupportFeature::install(m, std::move(mainWindow));
  NetworkFeature::install(m);
}
