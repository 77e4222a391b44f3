/*
 * Turns a finished ServiceReport into one HTML string and paints it onto A4 pages. A short-lived
 * Page object reads the report and the string table, its section methods each return a closed
 * piece of markup, and html() joins the pieces. writePdf() lays the string out in a QTextDocument
 * measured against the PDF device, then draws it page by page into a save file that takes the
 * target's place only on commit. A program without a window calls applicationFor() first, because
 * writePdf() refuses to run without a QGuiApplication.
 */
#include "report/ReportPdf.h"

#include "report/ReportJson.h"
#include "resources/LangRes.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextDocument>
#include <QUrl>

namespace report {

namespace {

// Ties two places together: header() writes this name as the image source and writePdf() registers
// the picture under it. If they differ, the icon is not found.
const QString IconName = QStringLiteral("servokit-icon");

// Colours of the ink bars: the cartridges' own.
QString inkColour(const QString& colour) {
    if (colour == QLatin1String("C"))
        return QStringLiteral("#00a0e0");
    if (colour == QLatin1String("M"))
        return QStringLiteral("#d0007a");
    if (colour == QLatin1String("Y"))
        return QStringLiteral("#f0d000");
    // K ends here, and so does a code that matches none of the above, so a bar is never left
    // without a colour.
    return QStringLiteral("#202020");
}

// Builds the markup of one report. It keeps a reference to the report, not a copy, so the report
// must outlive it; pdfHtml() uses a temporary within one expression. Text is escaped when it is
// fetched, and the helpers that wrap it in tags insert it unchanged, so a new caller of row() or
// heading() must pass escaped text.
class Page {
public:
    explicit Page(const ServiceReport& report) : r(report) { texts.setLanguage(report.language); }

    QString html();

private:
    QString T(const char* key) const { return texts.Text(key).toHtmlEscaped(); }
    static QString esc(const QString& text) { return text.toHtmlEscaped(); }
    // Absent and empty differ: an absent value prints the red dash, while a present but empty
    // string prints a blank cell.
    QString value(const std::optional<QString>& text) const { return text ? esc(*text) : missing(); }
    QString missing() const { return QStringLiteral("<span style=\"color:#b00000\">&#8212;</span>"); }
    QString yesNo(bool on) const { return on ? T("String_ReportYes") : T("String_ReportNo"); }
    // Lengths are kept in tenths of a millimetre: 127 becomes 12.7 and prints as "12.7 mm", with
    // the decimal mark of the report's number locale.
    QString mm(qint32 tenths) const {
        return texts.numberLocale().toString(tenths / 10.0, 'f', 1) + QStringLiteral(" mm");
    }
    // The pattern is fixed, so dates look the same in each report language. An invalid time prints
    // as an empty string.
    QString time(const QDateTime& t) const {
        return esc(t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    QString outcomeText(OutcomeKind kind) const {
        switch (kind) {
        case OutcomeKind::Done:
            return T("String_ReportOutcomeDone");
        case OutcomeKind::Refused:
            return T("String_ReportOutcomeRefused");
        case OutcomeKind::Cancelled:
            return T("String_ReportOutcomeCancelled");
        case OutcomeKind::Interrupted:
            return T("String_ReportOutcomeInterrupted");
        // Leaves the switch for the return below, which also serves a value outside the enum.
        case OutcomeKind::Failed:
            break;
        }
        return T("String_ReportOutcomeFailed");
    }

    static QString heading(const QString& text) {
        return QStringLiteral(
                   "<p style=\"margin-top:8px; margin-bottom:2px; font-weight:bold; font-size:10pt; "
                   "color:#1d4f91\">%1</p>")
            .arg(text);
    }
    // Only opens the table. The section that calls it appends the closing tag on each of its
    // return paths, early ones included.
    static QString tableStart() {
        return QStringLiteral(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\" "
            "style=\"border-collapse:collapse; border-color:#b8c4d6; border-style:solid\">");
    }
    // The three values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%3" inside printer data would be taken for a marker.
    static QString row(const QString& caption, const QString& content, int captionPercent = 34) {
        return QStringLiteral("<tr><td width=\"%1%\" bgcolor=\"#eef2f8\">%2</td><td>%3</td></tr>")
            .arg(QString::number(captionPercent), caption, content);
    }
    static QString headRow(const QStringList& cells) {
        QString out = QStringLiteral("<tr>");
        for (const QString& cell : cells)
            out += QStringLiteral("<td bgcolor=\"#d9e2ef\"><b>%1</b></td>").arg(cell);
        return out + QStringLiteral("</tr>");
    }

    QString header() const;
    QString identity() const;
    QString state() const;
    QString supplies() const;
    QString flags() const;
    QString settings() const;
    QString operations() const;
    QString notRead() const;
    QString trace() const;

    const ServiceReport& r;
    Texts texts;
};

// Uses ten values in one arg() call, so "%10" is read as the tenth marker and not as "%1" followed
// by a zero. The program name is passed twice, once for the title and once beside the version.
QString Page::header() const {
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"52\"><img src=\"%1\" width=\"44\" height=\"44\"></td>"
                          "<td><span style=\"font-size:16pt; font-weight:bold\">%2</span><br>"
                          "<span style=\"font-size:12pt\">%3</span></td>"
                          "<td align=\"right\" style=\"font-size:8pt\">%4: %5<br>%6: %7<br>%8 %9 (%10)</td>"
                          "</tr></table><hr>")
        .arg(IconName, esc(r.programName), T("String_ReportTitle"), T("String_ReportCreated"),
             time(r.createdAt), T("String_ReportComputer"), esc(r.computerName), esc(r.programName),
             esc(r.programVersion), esc(r.programRevision));
}

QString Page::identity() const {
    QString out = heading(T("String_ReportPrinter")) + tableStart();
    out += row(T("string_Printer"), value(r.printerName));
    out += row(T("String_MfgCaptionLabel"), value(r.manufacturer));
    out += row(T("String_ModelCaptionLabel"), value(r.model));
    out += row(T("String_SerialCaptionLabel"),
               r.serial ? QStringLiteral("<b>%1</b>").arg(esc(*r.serial)) : missing());
    out += row(T("String_FmwCaptionLabel"), value(r.firmwareLine));
    out += row(T("String_ReportFlowSet"), value(r.flowSet));
    out += row(T("String_ReportSourceRevision"),
               r.sourceRevision ? QString::number(*r.sourceRevision) : missing());
    out += row(T("String_ReportMac"), value(r.mac));
    out += row(T("String_ReportAddress"), value(r.address));
    // The port is filled in before the printer is asked anything, so this row has no dash: "usb"
    // prints as "USB" followed by the device path.
    out += row(T("String_ReportPort"), esc(r.port.toUpper() + QLatin1Char(' ') + r.portTarget));
    return out + QStringLiteral("</table>");
}

QString Page::state() const {
    QString out = heading(T("String_ReportState")) + tableStart();
    if (r.stateCode) {
        // Code 0 is the one state shown in green; any other code is red.
        const QString colour = *r.stateCode == 0 ? QStringLiteral("#1f7a1f") : QStringLiteral("#b00000");
        out += QStringLiteral("<tr><td><b style=\"color:%1\">%2</b> (%3)</td></tr>")
                   .arg(colour, esc(r.stateText), QString::number(*r.stateCode));
        // The two lists can be joined without repeating a line, because fillSupplies() has taken
        // the explanation's lines out of errorLines.
        for (const QString& line : r.stateExplanation + r.errorLines)
            out += QStringLiteral("<tr><td>%1</td></tr>").arg(esc(line));
        for (const QString& line : r.mediaLines)
            out += QStringLiteral("<tr><td><i>%1</i></td></tr>").arg(esc(line));
    } else {
        out += QStringLiteral("<tr><td>%1</td></tr>").arg(missing());
    }
    return out + QStringLiteral("</table>");
}

QString Page::supplies() const {
    QString out = heading(T("String_ReportSupplies")) + tableStart();
    out += headRow({QString(), T("String_ReportColumnPart"), T("String_ReportColumnLevel"), QString(),
                    T("String_ReportColumnHealth")});
    // Either list missing counts as both missing: a single dash across the five columns replaces
    // the rows, and the early return keeps the loops below from dereferencing an empty optional.
    if (!r.printheads || !r.cartridges) {
        out += QStringLiteral("<tr><td colspan=\"5\">%1</td></tr>").arg(missing());
        return out + QStringLiteral("</table>");
    }
    for (const Printhead& head : *r.printheads)
        out += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td></td><td></td><td>%3</td></tr>")
                   .arg(esc(head.slot), esc(head.part), esc(head.health));
    for (const Cartridge& ink : *r.cartridges) {
        QString level = QStringLiteral("&#8212;");
        QString bar;
        if (ink.levelPercent) {
            // Only the bar is clamped; the printed figure stays as read. A level of 120 prints
            // "120%" beside a full bar, and 0 prints "0%" beside a bar 1% wide, since the width is
            // raised to at least 1. Without a level, the cell shows a dash and no bar.
            const int percent = qBound(0, *ink.levelPercent, 100);
            level = QStringLiteral("%1%").arg(*ink.levelPercent);
            // A bar of the ink's colour: the level at a glance.
            bar = QStringLiteral(
                      "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\"><tr>"
                      "<td width=\"%1%\" bgcolor=\"%2\">&nbsp;</td><td bgcolor=\"#e6e6e6\">&nbsp;</td>"
                      "</tr></table>")
                      .arg(qMax(percent, 1))
                      .arg(inkColour(ink.colour));
        }
        out += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td align=\"right\">%3</td>"
                              "<td width=\"30%\">%4</td><td>%5</td></tr>")
                   .arg(esc(ink.colour), esc(ink.part), level, bar, esc(ink.health));
    }
    return out + QStringLiteral("</table>");
}

QString Page::flags() const {
    QString out = heading(T("String_ReportOemFlags")) + tableStart();
    if (!r.oem) {
        out += QStringLiteral("<tr><td>%1</td></tr>").arg(missing());
        return out + QStringLiteral("</table>");
    }
    const supplies::OemDeviceStatus& oem = *r.oem;
    // Gives the flagged inks in the fixed order K, C, M, Y, so flags for Y and K print as "K Y".
    // With no flag set, it gives the word for no.
    const auto inks = [this](const supplies::InkFlags& flags) {
        QStringList letters;
        if (flags.K)
            letters << QStringLiteral("K");
        if (flags.C)
            letters << QStringLiteral("C");
        if (flags.M)
            letters << QStringLiteral("M");
        if (flags.Y)
            letters << QStringLiteral("Y");
        return letters.isEmpty() ? T("String_ReportNo") : letters.join(QLatin1Char(' '));
    };
    // Two pairs a row: the flags at a glance, in half the height.
    const QList<std::pair<QString, QString>> cells{
        {T("String_ReportSku"), oem.RearSheetFeederSKU ? QStringLiteral("SF-SKU") : QStringLiteral("L-SKU")},
        {T("String_ReportErrorCode"), QString::number(oem.ErrorCodeVal)},
        {T("String_FrontTrayMediaDetected"), yesNo(oem.MediaInFrontTray)},
        {T("String_ReportOemNoMedia"), yesNo(oem.ErrorNoMedia)},
        {T("String_Preloaded"), yesNo(oem.MediaPreLoaded)},
        {T("String_ReportOemSkew"), yesNo(oem.ErrorSkewTolerance)},
        {T("String_WaitingForMedia"), yesNo(oem.WaitingForMediaInsert)},
        {T("IncorrectText"), inks(oem.wrongInkCode)},
        {T("String_WaitForMediaRemoval"), yesNo(oem.WaitingForMediaRemoval)},
        {T("ExpiredText"), inks(oem.expiredInk)},
        {T("String_ReportNoGrip"), yesNo(oem.NoGripOnMedia)},
        {T("RefilledText"), inks(oem.refilledInk)},
    };
    // Takes the list two entries at a time, so its 12 pairs make 6 rows. The list must keep an
    // even length: the bound protects cells[i + 1], but a thirteenth pair would be left out. The
    // order of the list also decides which flags stand side by side.
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2)
        out += QStringLiteral("<tr><td width=\"30%\" bgcolor=\"#eef2f8\">%1</td><td width=\"20%\">%2</td>"
                              "<td width=\"30%\" bgcolor=\"#eef2f8\">%3</td><td width=\"20%\">%4</td></tr>")
                   .arg(cells[i].first, cells[i].second, cells[i + 1].first, cells[i + 1].second);
    return out + QStringLiteral("</table>");
}

QString Page::settings() const {
    constexpr int Wide = 48; // the long captions of the media settings
    QString out = heading(T("String_ReportSettings")) + tableStart();
    out += row(T("String_LeftMarginFieldName"), r.margins ? mm(r.margins->leftTenths) : missing(), Wide);
    out += row(T("String_TopMarginFieldName"), r.margins ? mm(r.margins->topTenths) : missing(), Wide);
    if (r.mediaSettings) {
        const MediaSettingValues& v = *r.mediaSettings;
        // As the window's list names them.
        out += row(T("String_SettingNamePps"), ppsWord(v.pps).toUpper(), Wide);
        out += row(T("String_SettingNameSkewCheck"), yesNo(v.skewToleranceCheck), Wide);
        out += row(T("String_SettingNameSkewTolerance"), mm(v.skewToleranceTenths), Wide);
        out += row(T("String_SettingNamePreload"), yesNo(v.preload), Wide);
        out += row(T("String_SlowEdgeDetectionCheckBox"), yesNo(v.slowEdgeDetection), Wide);
    } else {
        out += row(T("String_ReportMediaSettings"), missing(), Wide);
    }
    // Three results are possible: "not asked" when the request left the count out, a dash when it
    // was asked for but not read, and otherwise the number in bold.
    QString pages = T("String_ReportNotAsked");
    if (r.pageCountAsked)
        pages = r.pageCount ? QStringLiteral("<b>%1</b>").arg(*r.pageCount) : missing();
    out += row(T("String_ReportPageCount"), pages, Wide);
    return out + QStringLiteral("</table>");
}

QString Page::operations() const {
    QString out = heading(T("String_ReportOperations")) + tableStart();
    if (r.operations.isEmpty()) {
        out += QStringLiteral("<tr><td>%1</td></tr>").arg(T("String_ReportNoOperations"));
        return out + QStringLiteral("</table>");
    }
    out += headRow({T("String_ReportColumnOperation"), T("String_ReportColumnStart"),
                    T("String_ReportColumnEnd"), T("String_ReportColumnOutcome")});
    for (const OutcomeRecord& record : r.operations) {
        const Outcome& result = record.outcome;
        // The colour comes from ok() and the word from the outcome's kind. The reason and the
        // state text are appended only when they are not empty, so a plain outcome is just the
        // coloured word.
        const QString colour = result.ok() ? QStringLiteral("#1f7a1f") : QStringLiteral("#b00000");
        QString outcome =
            QStringLiteral("<b style=\"color:%1\">%2</b>").arg(colour, outcomeText(result.kind));
        const QString reason = outcomeReason(result);
        if (!reason.isEmpty())
            outcome += QStringLiteral(" (%1)").arg(esc(reason));
        if (!result.stateText.isEmpty())
            outcome += QStringLiteral(" &#8212; ") + esc(result.stateText);
        // Operation names are code identifiers, so their underscores become spaces for the reader.
        // The outcome cell is already markup with its variable parts escaped, and must not be
        // escaped again here.
        out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                   .arg(esc(QString::fromLatin1(operationName(record.operation)).replace(u'_', u' ')),
                        time(record.start), time(record.end), outcome);
    }
    return out + QStringLiteral("</table>");
}

// Returns an empty string for a complete report, so html() can insert the result without a check
// and no empty box appears.
QString Page::notRead() const {
    if (r.notRead.isEmpty())
        return QString();
    QStringList items;
    for (Item item : r.notRead)
        items << texts.Text(itemTextKey(item)).toHtmlEscaped();
    return QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"4\" border=\"1\" "
                          "style=\"border-collapse:collapse; border-color:#b00000; border-style:solid; "
                          "margin-top:6px\"><tr><td bgcolor=\"#fbeaea\"><b>%1:</b> %2</td></tr></table>")
        .arg(T("String_ReportNotRead"), items.join(QStringLiteral(", ")));
}

// Comes last in html() because it starts a new page; a section placed after it would follow the
// log. An empty log that was asked for still gets its page, with a count of 0 in the heading.
QString Page::trace() const {
    if (!r.traceAsked)
        return QString();
    QString out = QStringLiteral("<p style=\"page-break-before:always\"></p>") +
                  heading(T("String_ReportTrace").arg(r.trace.size()));
    // Long lines (a device-ID string) wrap rather than run off the page.
    out += QStringLiteral("<p style=\"white-space:pre-wrap; font-family:'DejaVu Sans Mono',monospace; "
                          "font-size:6pt\">");
    // The lines are joined with plain newlines, which the pre-wrap style above keeps as line
    // breaks.
    out += esc(r.trace.join(QLatin1Char('\n')));
    return out + QStringLiteral("</p>");
}

// Each section closes its own table, which lets two of them be stacked inside one cell of the
// outer layout table. The box of unread items comes directly under the header, ahead of the values
// it concerns.
QString Page::html() {
    // Two columns where the parts are short, one where they are wide: one page holds it all.
    return QStringLiteral("<html><body style=\"font-size:8pt\">") + header() + notRead() +
           QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"54%\" style=\"padding-right:6px\">") +
           identity() + state() + QStringLiteral("</td><td width=\"46%\" style=\"padding-left:6px\">") +
           supplies() + settings() + QStringLiteral("</td></tr></table>") + flags() + operations() + trace() +
           QStringLiteral("</body></html>");
}

QImage icon() {
    QSvgRenderer renderer(QStringLiteral(":/report/favicon.svg"));
    // 176 is four times the 44 pixels at which header() shows the icon, so the raster picture
    // keeps its detail when printed or enlarged.
    QImage image(176, 176, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, they would show wherever the drawing
    // does not cover them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

QString pdfHtml(const ServiceReport& report) {
    return Page(report).html();
}

bool writePdf(const ServiceReport& report, const QString& path, QString* error) {
    // Also catches the case of no application object at all, since the cast of a null pointer
    // gives null. The check comes before the file is opened, so a refusal leaves the path
    // untouched.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Fonts and layout need it; without it Qt would end the program.
        if (error)
            *error = QStringLiteral("a PDF needs a QGuiApplication");
        return false;
    }
    // Writes go to a temporary file beside the target. Leaving the function before commit()
    // discards it and keeps an older report at the same path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        // Lives in a block of its own so that the painter, document and writer are gone, and the
        // PDF is complete, before the file is committed.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(14, 12, 14, 12), QPageLayout::Millimeter);
        // The resolution of the layout's pixel sizes (padding, icon): text and lines stay vectors.
        writer.setResolution(96);
        Texts texts;
        texts.setLanguage(report.language);
        writer.setTitle(texts.Text("String_ReportTitle") + QStringLiteral(": ") +
                        report.serial.value_or(QString()));
        writer.setCreator(report.programName + QLatin1Char(' ') + report.programVersion);

        QTextDocument document;
        // Must precede the layout: point sizes are converted with this device's resolution.
        // Measured against the screen instead, text and page breaks would not match the PDF.
        document.documentLayout()->setPaintDevice(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8);
        document.setDefaultFont(font);
        // The writer's page margins already give the white border; the document's own margin would
        // be added to it.
        document.setDocumentMargin(0);
        // Registered before the HTML is set, so the image can be found when the layout asks for
        // its source.
        document.addResource(QTextDocument::ImageResource, QUrl(IconName), icon());
        document.setHtml(pdfHtml(report));
        // The printable area in pixels at 96 dpi: A4 less the margins is 182 by 273 mm, about 688
        // by 1032. Setting it as the page size is what splits the document into pages.
        const QSizeF page(writer.width(), writer.height());
        document.setPageSize(page);

        QPainter painter(&writer);
        // The writer starts on its first page, so a new page is requested only from the second on.
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            // The document is one tall strip of pages. For page i, the strip is moved up by i page
            // heights and only that slice is drawn: with a height of 1032, page 1 covers 1032 to
            // 2064 and lands at 0. Save and restore keep the shifts from adding up.
            painter.translate(0, -i * page.height());
            document.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
            painter.restore();
        }
        // Ending the painter finishes the PDF, so it has to happen while the writer and the file
        // still exist.
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Qt keeps the reference to argc and the argv pointer, so both must stay valid as long as the
// returned object. The platform variable is set before the QGuiApplication is constructed, because
// its constructor reads it; a value already in the environment is overwritten.
std::unique_ptr<QCoreApplication> applicationFor(int& argc, char** argv, bool writesPdf) {
    if (!writesPdf)
        return std::make_unique<QCoreApplication>(argc, argv);
    // The PDF's fonts need the GUI side of Qt, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace report
