#pragma once

#include <QList>
#include <QString>

#include <optional>

// The computer's IPv4 address on the local network, at which other devices
// reach the shared proxy.
namespace LanAddress {

// One address of one network interface, in the order the system lists them.
struct Entry {
  QString name;
  bool up = false;
  bool loopback = false;
  bool ipv4 = false;
  QString address;  // dotted decimal for IPv4
};

// Whether the interface name is one of a wired or wireless adapter: "en" as on
// macOS, and the Linux names "eth" and "wl".
bool isLanName(const QString& name);

// The first private address (10/8, 172.16/12, 192.168/16) of a qualifying
// interface; else the first other address outside 169.x and 198.18/15; else none.
std::optional<QString> choose(const QList<Entry>& entries);

// The system's interfaces (empty when they cannot be read).
QList<Entry> systemEntries();

// choose(systemEntries()), computed anew on every call.
std::optional<QString> current();

}  // namespace LanAddress
