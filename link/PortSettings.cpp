#include "link/PortSettings.h"

#include <QStringDecoder>

QString portSettingFirstLine(const QByteArray& fileBytes) {
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a leading byte-order mark
    const QString text = decoder.decode(fileBytes);
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    return text.left(end);
}

std::optional<PortSetting> parsePortSettingLine(const QString& line) {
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
    return (key + setting.value + QStringLiteral("\r\n")).toUtf8();
}
