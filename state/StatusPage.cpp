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

QString printheadHealth(const supplies::PrintheadRecord& head, const Texts& texts) {
    return texts.Text(head.present() ? supplies::printheadHealthKey(head.penHealth) : supplies::MissingKey);
}

void inkTexts(const supplies::InkRecord& ink, const Texts& texts, QString& health, QString& level) {
    if (!ink.present()) {
        health = texts.Text(supplies::MissingKey);
        level = QStringLiteral("xx");
        return;
    }
    health = texts.Text(supplies::inkHealthKey(ink.inkHealth));
    level = QStringLiteral(" %1%").arg(ink.inkLevel);
}

QString errorLines(const supplies::OemDeviceStatus& oem, const Texts& texts) {
    QString lines;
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
        StatusPageTexts::Supplies shown;
        shown.kyHealth = printheadHealth(s.ky, texts);
        shown.mcHealth = printheadHealth(s.mc, texts);
        inkTexts(s.k, texts, shown.kHealth, shown.kLevel);
        inkTexts(s.c, texts, shown.cHealth, shown.cLevel);
        inkTexts(s.m, texts, shown.mHealth, shown.mLevel);
        inkTexts(s.y, texts, shown.yHealth, shown.yLevel);
        page.supplies = shown;
    }

    if (state.oemRead)
        page.messages = StatusPageTexts::Messages{shownLines(errorLines(state.oem, texts)),
                                                  shownLines(mediaLines(state.oem, texts))};
    return page;
}
