#pragma once

// Texts of the LAN side that the window works with: the address text rule of the address
// change, the discovered-printer entry, the printer's "nca." commands and replies.

#include <QByteArray>
#include <QString>

#include <optional>

// 1 when every character of the piece is a digit 0 to 9 (also for an empty piece), else 0.
int valid_digit(const QByteArray& ip_str);
// 1 when the text is four dot-separated decimal pieces from 0 to 255 (empty pieces dropped,
// leading zeros allowed), else 0. Checks the form only.
int is_valid_ip(const QByteArray& ip_str);

namespace lan {

// The discovered-printer entry: serial number, " > ", address. The serial may be empty.
QString discoveredEntry(const QString& serialNumber, const QString& address);
// The address of an entry: the text after its last " > " (or, without one, its last ">"),
// trimmed; empty when there is no ">".
QString entryAddress(const QString& entry);
// The value of an address text of four decimal pieces, leading zeros allowed, in the form the
// system reads ("010.001.001.001" is "10.1.1.1"); nullopt for any other text.
std::optional<QString> addressValue(const QString& text);

// The set command for a new address and mask, the texts exactly as given; nullopt when it would
// not fit the printer's 256-byte command buffer (terminating zero included).
std::optional<QByteArray> setIpCommand(const QByteArray& address, const QByteArray& mask);
inline constexpr int SetIpCommandRoom = 256;

// The usable part of an "nca." reply: its CommandFrame::replyValue.
QString ncaReplyText(const QString& reply);

} // namespace lan
