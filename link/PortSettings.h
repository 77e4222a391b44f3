#pragma once

// "PortSetting.txt": the chosen port and printer, one line "USB:<list entry>" or "ETH:<address>".

#include <QByteArray>
#include <QString>

#include <optional>

struct PortSetting {
    enum class Port { Usb, Eth };
    Port port = Port::Usb;
    QString value; // the USB list entry or the LAN printer's dotted address
};

// The first line of the file's bytes, read as every text file (link/TextLines.h).
QString portSettingFirstLine(const QByteArray& fileBytes);
// Split at the first ":", both sides trimmed; the key must be exactly "USB" or "ETH".
std::optional<PortSetting> parsePortSettingLine(const QString& line);
// The whole file for a setting: its line and CR LF, UTF-8 without byte-order mark.
QByteArray portSettingFileBytes(const PortSetting& setting);
