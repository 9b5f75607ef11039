#pragma once

#include <QString>

#include <optional>

// Wire records of the update answers.

// The update state of the client: what is on offer and how far its download is.
struct UpdateInfo {
  std::optional<QString> current_name;
  std::optional<qint64> current_code;
  std::optional<bool> available;
  std::optional<QString> version_name;
  std::optional<qint64> version_code;
  std::optional<bool> force;
  std::optional<QString> note;
  std::optional<bool> sha256_checked;
  std::optional<QString> state;  // "downloading", "ready", "failed" or another value
  std::optional<qint64> done;
  std::optional<qint64> total;
  std::optional<QString> error;
};
