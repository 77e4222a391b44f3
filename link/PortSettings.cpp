/*
 * Converts the port setting between the bytes of its one-line file and a PortSetting. Reading
 * takes the first line and then parses it.
 */
#include "link/PortSettings.h"

#include "resources/TextLines.h"

QString portSettingFirstLine(const QByteArray& fileBytes) {
    return textLines::firstLine(textLines::decodeText(fileBytes));
}

std::optional<PortSetting> parsePortSettingLine(const QString& line) {
    // Only the first colon splits: "USB:a:b" gives key "USB" and value "a:b". An empty value still
    // parses; a missing colon or another key gives nullopt.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString key = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    if (key == u"USB")
        return PortSetting{PortSetting::Port::Usb, value};
    if (key == u"ETH")
        return PortSetting{PortSetting::Port::Eth, value};
    return std::nullopt;
}

QByteArray portSettingFileBytes(const PortSetting& setting) {
    const QString key =
        setting.port == PortSetting::Port::Usb ? QStringLiteral("USB:") : QStringLiteral("ETH:");
    // One line whatever the value holds.
    return (key + textLines::visibleControls(setting.value) + QStringLiteral("\r\n")).toUtf8();
}
