/*
 * Finds the address to offer to other devices by listing the system's interfaces and filtering
 * them. systemEntries() copies what getifaddrs() reports into plain Entry values without judging
 * them, and choose() holds the rules: which interfaces count, which address wins and which is
 * refused. Because choose() sees nothing but the list it is given, the rules can be exercised with
 * made-up entries. No state is kept between calls.
 */
#include "model/LanAddress.h"

#include <QStringList>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <array>

namespace LanAddress {

namespace {

// The four numbers of a dotted-decimal text; empty and non-numeric fields are
// dropped first, as the text may come from anywhere.
std::optional<std::array<int, 4>> numbers(const QString& text) {
  QList<int> parts;
  for (const QString& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
    bool digits = !piece.isEmpty();
    // Checked character by character because toInt() also accepts a sign and surrounding blanks,
    // so "+10" would otherwise pass.
    for (const QChar c : piece) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) continue;
    bool ok = false;
    const int value = piece.toInt(&ok);
    if (!ok) continue;
    parts.append(value);
  }
  if (parts.size() != 4) return std::nullopt;
  return std::array<int, 4>{parts[0], parts[1], parts[2], parts[3]};
}

bool isPrivate(const std::array<int, 4>& n) {
  // The middle range is 172.16 to 172.31: 172.31 is private, 172.32 is not.
  return n[0] == 10 || (n[0] == 172 && n[1] >= 16 && n[1] <= 31) || (n[0] == 192 && n[1] == 168);
}

bool unfitAsFallback(const std::array<int, 4>& n) {
  return n[0] == 169 || (n[0] == 198 && (n[1] == 18 || n[1] == 19));
}

}  // namespace

bool isLanName(const QString& name) {
  return name.startsWith(QLatin1String("en")) || name.startsWith(QLatin1String("eth")) ||
         name.startsWith(QLatin1String("wl"));
}

std::optional<QString> choose(const QList<Entry>& entries) {
  std::optional<QString> fallback;
  for (const Entry& entry : entries) {
    if (!entry.up || entry.loopback || !entry.ipv4 || !isLanName(entry.name)) continue;
    const auto n = numbers(entry.address);
    if (!n) continue;
    // A private address wins at once, even over a fallback found on an earlier interface.
    if (isPrivate(*n)) return entry.address;
    if (!fallback && !unfitAsFallback(*n)) fallback = entry.address;
  }
  return fallback;
}

QList<Entry> systemEntries() {
  QList<Entry> entries;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return entries;
  for (ifaddrs* item = list; item; item = item->ifa_next) {
    Entry entry;
    entry.name = QString::fromUtf8(item->ifa_name ? item->ifa_name : "");
    entry.up = (item->ifa_flags & IFF_UP) != 0;
    entry.loopback = (item->ifa_flags & IFF_LOOPBACK) != 0;
    // ifa_addr is null for an interface without an address, so it is tested before the family is
    // read.
    entry.ipv4 = item->ifa_addr && item->ifa_addr->sa_family == AF_INET;
    if (entry.ipv4) {
      // Fifteen characters of the longest dotted form plus the closing zero.
      char text[16] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
      if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) {
        entry.address = QString::fromLatin1(text);
      }
    }
    entries.append(entry);
  }
  // The entries hold their own copies of the names and addresses by now, so the system's list can
  // go.
  freeifaddrs(list);
  return entries;
}

std::optional<QString> current() {
  return choose(systemEntries());
}

}  // namespace LanAddress
