/*
 * Builds the status page's texts from a PrinterState without changing it or touching the window.
 * statusPageTexts fills a section only if its data was read, and the window leaves the labels of
 * an absent section alone. The helpers each turn one record or flag set into text; the message
 * lines are joined with CR LF and converted to LF at the very end.
 */
#include "state/StatusPage.h"

namespace {
const QString lineBreak = QStringLiteral("\r\n");

// The texts are built with CR LF; a label breaks lines at LF alone.
QString shownLines(QString text) {
    return text.replace(lineBreak, QStringLiteral("\n"));
}

// " K", " C", " M", " Y" for each ink whose flag is set.
QString inkLetters(const supplies::InkFlags& flags) {
    QString letters;
    if (flags.K)
        letters += QStringLiteral(" K");
    if (flags.C)
        letters += QStringLiteral(" C");
    if (flags.M)
        letters += QStringLiteral(" M");
    if (flags.Y)
        letters += QStringLiteral(" Y");
    return letters;
}

// The pen's health value is looked at only when the head is present; otherwise the word for a
// missing part is shown.
QString printheadHealth(const supplies::PrintheadRecord& head, const Texts& texts) {
    return texts.Text(head.present() ? supplies::printheadHealthKey(head.penHealth) : supplies::MissingKey);
}

// The word of a cartridge the error box names: a tile that said "OK" beside "please replace"
// would contradict it. A health reading worse than OK is kept, it says more.
const char* inkErrorKey(const supplies::OemDeviceStatus& oem, int inkBit) {
    // `inkBit` indexes this array, so its order K, C, M, Y must agree with the 0 to 3 passed by
    // statusPageTexts.
    const auto flag = [inkBit](const supplies::InkFlags& flags) {
        const int bits[] = {flags.K, flags.C, flags.M, flags.Y};
        return bits[inkBit] != 0;
    };
    if (oem.ErrorCodeVal == 0) // the error box shows the flags only with an error code
        return nullptr;
    // The order sets the precedence: a cartridge flagged both wrong and expired is called
    // incorrect.
    if (flag(oem.wrongInkCode))
        return "IncorrectText";
    if (flag(oem.expiredInk))
        return "ExpiredText";
    if (flag(oem.refilledInk))
        return "RefilledText";
    return nullptr;
}

void inkTexts(const supplies::InkRecord& ink, const char* errorKey, const Texts& texts, QString& health,
              QString& level) {
    if (!ink.present()) {
        health = texts.Text(supplies::MissingKey);
        level = QStringLiteral("xx");
        return;
    }
    // The error word replaces only health 0. An expired cartridge with health 0 shows
    // "ExpiredText", while with any other health it keeps the word for that health.
    health = texts.Text(errorKey && ink.inkHealth == 0 ? errorKey : supplies::inkHealthKey(ink.inkHealth));
    // Level 45 gives " 45%"; the last percent sign is literal, as no digit follows it.
    level = QStringLiteral(" %1%").arg(ink.inkLevel);
}

QString errorLines(const supplies::OemDeviceStatus& oem, const Texts& texts) {
    QString lines;
    // Without an error code no line is made, even if flags are set; inkErrorKey applies the same
    // rule, which keeps tiles and error box in agreement.
    if (oem.ErrorCodeVal == 0)
        return lines;
    if (oem.ErrorNoMedia)
        lines += texts.Text("String_NoMedia") + lineBreak;
    if (oem.ErrorSkewTolerance)
        lines += texts.Text("String_SkewError") + lineBreak;
    if (oem.wrongInkCode.any())
        lines += texts.Text("NonApprovInkText") + inkLetters(oem.wrongInkCode) + lineBreak;
    if (oem.expiredInk.any())
        lines += texts.Text("ExpiredInkErrorText") + inkLetters(oem.expiredInk) + lineBreak;
    if (oem.refilledInk.any())
        lines += texts.Text("RefilledInkText") + inkLetters(oem.refilledInk) + lineBreak;
    return lines;
}

// Unlike the error lines, these do not depend on the error code, and several can appear together.
QString mediaLines(const supplies::OemDeviceStatus& oem, const Texts& texts) {
    QString lines;
    if (oem.MediaInFrontTray)
        lines += texts.Text("String_FrontTrayMediaDetected") + lineBreak;
    if (oem.WaitingForMediaInsert)
        lines += texts.Text("String_WaitingForMedia") + lineBreak;
    if (oem.NoGripOnMedia)
        lines += texts.Text("String_NoGripOnMedia") + lineBreak;
    if (oem.MediaPreLoaded)
        lines += texts.Text("String_Preloaded") + lineBreak;
    if (oem.WaitingForMediaRemoval)
        lines += texts.Text("String_WaitForMediaRemoval") + lineBreak;
    return lines;
}
} // namespace

StatusPageTexts statusPageTexts(const PrinterState& state, const Texts& texts) {
    StatusPageTexts page;
    page.partNumbers = supplies::partNumbers(state.PrinterName);

    if (state.suppliesRead) {
        const supplies::SupplyStatus& s = state.supplies;
        // Stands in when the OEM status was not read, so that the tiles take no error word from a
        // status that does not count.
        const supplies::OemDeviceStatus noErrors;
        const supplies::OemDeviceStatus& oem = state.oemRead ? state.oem : noErrors;
        StatusPageTexts::Supplies shown;
        shown.kyHealth = printheadHealth(s.ky, texts);
        shown.mcHealth = printheadHealth(s.mc, texts);
        inkTexts(s.k, inkErrorKey(oem, 0), texts, shown.kHealth, shown.kLevel);
        inkTexts(s.c, inkErrorKey(oem, 1), texts, shown.cHealth, shown.cLevel);
        inkTexts(s.m, inkErrorKey(oem, 2), texts, shown.mHealth, shown.mLevel);
        inkTexts(s.y, inkErrorKey(oem, 3), texts, shown.yHealth, shown.yLevel);
        page.supplies = shown;
    }

    // The machine-state explanation comes first and already ends in CR LF when set, so the error
    // lines can be appended directly.
    if (state.oemRead)
        page.messages =
            StatusPageTexts::Messages{shownLines(state.PrinterMSErrorStr + errorLines(state.oem, texts)),
                                      shownLines(mediaLines(state.oem, texts))};
    return page;
}

StatusPageTexts statusPageWithoutPrinter(const PrinterState& state) {
    StatusPageTexts page;
    page.partNumbers = supplies::partNumbers(state.PrinterName);
    // Both sections are set but left at their defaults. Leaving them absent would keep the last
    // printer's texts on the labels.
    page.supplies = StatusPageTexts::Supplies{};
    page.messages = StatusPageTexts::Messages{};
    return page;
}
