/*
 * Pure functions turn the printer's short replies and a routine's number into values, verdicts and
 * texts. They keep no state, so no order of calls is needed. A reply is first parsed to an
 * optional number; an intensity treats a missing number as 0, and four intensities are then packed
 * into two words. The alignment verdict and its failure text test the same limits separately, so a
 * changed limit must be changed in both.
 */
#include "functions/ServiceRules.h"

#include "link/CommandFrame.h"

namespace service {

bool isKnownType(int type) {
    // Holds only while the enumerators run without a gap from Alignment1 to SpitOnPaper.
    return type >= Alignment1 && type <= SpitOnPaper;
}

const char* captionKey(int type) {
    switch (type) {
    case Alignment1:
        return "String_APAButton";
    case Alignment2:
        return "String_VizizuButton";
    case AutoCleaning:
        return "String_PHServiceButton";
    case NozzlePattern:
        return "String_NozzlePatternButton";
    case NetworkConfig:
        return "String_NWConfigButton";
    case StrongCleaning:
        return "String_StrongCleanCaption";
    case PageCount:
        return "String_PageCountCaption";
    case SpitOnPaper:
        return "String_SpitOnPaperCaption";
    default:
        return "";
    }
}

std::optional<qint32> replyNumber(const QString& reply) {
    // toInt accepts a sign, refuses blanks inside, other characters and values beyond 32 bits.
    bool ok = false;
    const qint32 value = CommandFrame::replyValue(reply).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

int intensityFromReply(const QString& reply) {
    const std::optional<qint32> value = replyNumber(reply);
    // The unsigned cast keeps the mask well defined for a negative reply: -1 gives 4095, and 4097
    // gives 1.
    return value ? int(quint32(*value) & 0xFFFu) : 0;
}

IntensityWords intensityWords(const std::array<int, 4>& intensities) {
    // Masking caps each field at 4095, so neither half spills into the other and the sum stays
    // positive within 24 bits. Four intensities of 101 make both words 101 * 4096 + 101 = 413797.
    auto field = [](int intensity) { return qint32(quint32(intensity) & 0xFFFu); };
    return {field(intensities[3]) * 4096 + field(intensities[0]),
            field(intensities[1]) * 4096 + field(intensities[2])};
}

bool alignmentSucceeded(qint32 result1, qint32 result2) {
    return result1 == 1 && result2 <= 3;
}

QString alignmentFailureDetail(qint32 result1, qint32 result2) {
    QString detail;
    if (result1 != 1)
        detail += QStringLiteral("APA (Fail) = ") + QString::number(result1);
    // The colon belongs to this part, so when only the second result fails the text starts with
    // it.
    if (result2 > 3)
        detail += QStringLiteral(":Vizizu (Fail) = ") + QString::number(result2);
    return detail;
}

QString alignmentStartPrompt(const QString& calibrationText, const QString& checkMarginsText,
                             const QString& insertMediaText, bool mediaInFrontTray) {
    if (mediaInFrontTray)
        return calibrationText;
    const QString breaks = QStringLiteral("\r\n\r\n");
    return calibrationText + breaks + checkMarginsText + breaks + insertMediaText;
}

QString elapsedText(quint32 milliseconds) {
    const quint32 seconds = milliseconds / 1000;
    // Minutes are not carried into hours: 3725000 ms gives "62:05".
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace service
