#pragma once

#include "core/NetworkModels.h"

#include <QWidget>

#include <functional>
#include <optional>

class LookSwitchRow;
class QLabel;
class QLineEdit;
class SelectableText;
class StyledButton;

// The LAN sharing row of the settings page: the switch, and while sharing is
// on the box with the address other devices enter (HTTP and SOCKS5 on one
// port), a copy button and the port field. It keeps no state: the page tells
// it what is saved and what the field holds, and hears back what the user did.
class LanShareRow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(bool)> flip;         // the switch, with its new value
    std::function<void()> copy;              // "复制"
    std::function<void()> submit;            // Return in the port field
    std::function<void()> leave;             // the user left the port field
    std::function<void(const QString&)> edit;  // the port field's text, as typed
  };

  explicit LanShareRow(Actions actions, QWidget* parent = nullptr);

  // What is saved (none before the page's store has loaded) and the address.
  void present(const std::optional<AdvancedSettings>& saved, const QString& address);
  // Puts a text into the port field (the page's, not the user's).
  void setPortText(const QString& text);

  // The address text: the LAN address, or "—" without one, ":" and the port.
  static QString addressText(const std::optional<QString>& lanAddress, qint64 port);

  LookSwitchRow* switchRow() const { return switch_; }
  // Shown only while sharing is saved on.
  QWidget* box() const { return boxHolder_; }
  QLabel* address() const;
  StyledButton* copyButton() const { return copy_; }
  QLineEdit* portField() const { return port_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildBox();
  // Whether a focus loss for this reason means the user left the field.
  static bool leavesTheField(Qt::FocusReason reason);

  Actions actions_;
  LookSwitchRow* switch_;
  QWidget* box_;
  QWidget* boxHolder_;
  SelectableText* address_ = nullptr;
  StyledButton* copy_ = nullptr;
  QLineEdit* port_ = nullptr;
};
