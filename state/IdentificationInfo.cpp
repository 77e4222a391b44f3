/*
 * Unpacks a 32-bit flow revision word into letters and numbers and joins revision texts into one
 * label line, without keeping state or talking to the printer.
 */
#include "state/IdentificationInfo.h"

#include <array>
#include <utility>

namespace identification {

namespace {

constexpr std::array<std::pair<quint16, const char*>, 4> KnownLetters{{
    {0x4254, "BT"},
    {0x4C50, "LP"},
    {0x5243, "RC"},
    {0x4D52, "MR"},
}};

} // namespace

QString FlowRevision::text() const {
    return letters + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

FlowRevision splitFlowRevision(qint32 word) {
    // Unsigned, so that the shifts bring in zero bits. 0x4D520102 splits into 0x4D52 (MR), major 1
    // and minor 2.
    const auto bits = quint32(word);
    const auto code = quint16(bits >> 16);
    FlowRevision revision;
    revision.letters = QStringLiteral("UNKNOWN");
    for (const auto& [knownCode, name] : KnownLetters) {
        if (knownCode == code)
            revision.letters = QLatin1String(name);
    }
    revision.major = int(bits >> 8 & 0xFF);
    revision.minor = int(bits & 0xFF);
    // Major and minor are compared as one number: 0x0100 (1.0) is below 0x101 and counts as old,
    // 0x0101 (1.1) does not.
    revision.oldMargin = revision.letters == QLatin1String("MR") && (bits & 0xFFFF) < 0x101;
    return revision;
}

QString firmwareLine(const QString& firmwareVersion, const std::optional<QString>& flowVersion,
                     int svnRevision, int rearSheetFeederSku) {
    QString line = firmwareVersion;
    if (flowVersion)
        line += QStringLiteral(" (") + *flowVersion + QLatin1Char(')');
    if (svnRevision != -1)
        line += QStringLiteral(" [ svn: ") + QString::number(svnRevision) + QStringLiteral(" ] ");
    // Tested before the feeder suffix is added, so a known feeder variant alone still gives "?".
    if (line.isEmpty())
        return QStringLiteral("?");
    if (rearSheetFeederSku == 1)
        line += QStringLiteral(" SF-SKU");
    else if (rearSheetFeederSku == 0)
        line += QStringLiteral(" L-SKU");
    return line;
}

} // namespace identification
