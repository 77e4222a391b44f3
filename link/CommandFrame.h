#pragma once

// The byte frame every command travels in, on both ports, and the small reply helpers of the
// command channel. Pure functions: no I/O.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace CommandFrame {

inline constexpr int BlockSize = 256; // the frame is built in, and sent over TCP as, one block
inline constexpr int Overhead = 23;   // ESC % P ... udw.quit; ESC E ESC %-12345X
inline constexpr int MaxCommandLength = BlockSize - Overhead; // 233

// A command text ends at its first zero byte, as the printer's command texts always have.
QByteArray commandText(const QByteArray& command);

// The n + 23 frame bytes, or nullopt when the text does not fit the block (more than 233 bytes).
std::optional<QByteArray> frame(const QByteArray& command);

// The frame at the start of a zeroed 256-byte block: what goes over TCP.
std::optional<QByteArray> tcpBlock(const QByteArray& command);

// The text of a reply: its first `count` bytes up to the first zero byte, one character each.
QString replyText(const QByteArray& buffer, qsizetype count);

// The value of a text reply ("RZ4_02.10  ;", " 10.0.0.7;"): the text before the first ";", blanks
// trimmed; a reply without ";" is taken whole.
QString replyValue(const QString& reply);

// The integer of a result reply ("42;", " -7 ;", "7-;"): the text before the first ";", trimmed,
// a decimal 32-bit integer with at most one sign before or after the digits. nullopt when the
// reply holds no ";" or no such number.
std::optional<qint32> parseResult(const QByteArray& reply);

} // namespace CommandFrame
