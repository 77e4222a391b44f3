/*
 * Turns a service report into a JSON object, renders that as indented text and saves it to a file.
 * Control runs from writeJson through jsonDocument to toJson, which builds the sections and asks
 * the small helpers for optional values, colour lists, reasons and times. Nothing is shared
 * between calls: each result depends on the report passed in alone. Sections that may be absent
 * start as a null QJsonValue and are filled only when the report holds them, so their keys stay in
 * the document either way.
 */
#include "report/ReportJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace report {

namespace {

// A default-constructed QJsonValue is null, not undefined, so inserting it keeps the key in the
// object.
template <typename T> QJsonValue orNull(const std::optional<T>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// The order is fixed as K, C, M, Y: flags Y and K give ["K", "Y"]. With no flag set the array is
// empty, not null.
QJsonArray colours(const supplies::InkFlags& flags) {
    QJsonArray out;
    if (flags.K)
        out.append(QStringLiteral("K"));
    if (flags.C)
        out.append(QStringLiteral("C"));
    if (flags.M)
        out.append(QStringLiteral("M"));
    if (flags.Y)
        out.append(QStringLiteral("Y"));
    return out;
}

// Null stands for the whole status not being there; an empty colour list inside it means that no
// ink was flagged. The comparisons with 0 turn the fields into JSON booleans, while error_code
// stays a value of its own.
QJsonValue oemJson(const std::optional<supplies::OemDeviceStatus>& oem) {
    if (!oem)
        return QJsonValue();
    return QJsonObject{
        {QStringLiteral("sku"), oem->RearSheetFeederSKU ? QStringLiteral("SF-SKU") : QStringLiteral("L-SKU")},
        {QStringLiteral("media_in_front_tray"), oem->MediaInFrontTray != 0},
        {QStringLiteral("waiting_for_media_insert"), oem->WaitingForMediaInsert != 0},
        {QStringLiteral("waiting_for_media_removal"), oem->WaitingForMediaRemoval != 0},
        {QStringLiteral("no_grip_on_media"), oem->NoGripOnMedia != 0},
        {QStringLiteral("media_preloaded"), oem->MediaPreLoaded != 0},
        {QStringLiteral("refilled_ink"), colours(oem->refilledInk)},
        {QStringLiteral("expired_ink"), colours(oem->expiredInk)},
        {QStringLiteral("wrong_ink"), colours(oem->wrongInkCode)},
        {QStringLiteral("error_no_media"), oem->ErrorNoMedia != 0},
        {QStringLiteral("error_skew_tolerance"), oem->ErrorSkewTolerance != 0},
        {QStringLiteral("error_code"), oem->ErrorCodeVal},
    };
}

} // namespace

// Done and cancelled leave the switch and reach the empty string at the end, as would a kind
// without a case here.
QString outcomeReason(const Outcome& outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Done:
    case OutcomeKind::Cancelled:
        break;
    case OutcomeKind::Refused:
        return QLatin1String(refusalName(outcome.refusal));
    case OutcomeKind::Interrupted:
        return QLatin1String(interruptionName(outcome.interruption));
    case OutcomeKind::Failed: {
        QString reason = QLatin1String(failedStepName(outcome.step));
        // The link error is added only when there is one, so a failure without it gives the step's
        // name alone, with no slash.
        if (outcome.linkError != LinkError::None)
            reason += QLatin1Char('/') + QLatin1String(linkErrorName(outcome.linkError));
        return reason;
    }
    }
    return QString();
}

// Qt::ISODate writes no offset for a plain local time. Converting to a fixed offset keeps the
// instant and makes toString append it: 14:05:09 at 7200 seconds ends in "T14:05:09+02:00".
QString timeText(const QDateTime& time) {
    const QDateTime local = time.toOffsetFromUtc(time.offsetFromUtc());
    return local.toString(Qt::ISODate);
}

QJsonObject toJson(const ServiceReport& r) {
    // The key of the target depends on the kind: exactly "lan" gives "address", anything else
    // "device".
    QJsonObject port{{QStringLiteral("kind"), r.port}};
    port.insert(r.port == QLatin1String("lan") ? QStringLiteral("address") : QStringLiteral("device"),
                r.portTarget);

    // The code decides for the whole section: without it, the text and the explanation are left
    // out too. Code 0 alone counts as idle.
    QJsonValue state;
    if (r.stateCode) {
        state = QJsonObject{{QStringLiteral("code"), *r.stateCode},
                            {QStringLiteral("text"), r.stateText},
                            {QStringLiteral("idle"), *r.stateCode == 0},
                            {QStringLiteral("explanation"), QJsonArray::fromStringList(r.stateExplanation)}};
    }
    // A list that was read but is empty becomes [], which a reader can tell from null. The
    // cartridges below work the same way, and there a single ink's level can be null by itself.
    QJsonValue heads;
    if (r.printheads) {
        QJsonArray list;
        for (const Printhead& head : *r.printheads)
            list.append(QJsonObject{{QStringLiteral("slot"), head.slot},
                                    {QStringLiteral("present"), head.present},
                                    {QStringLiteral("health"), head.health},
                                    {QStringLiteral("health_code"), head.healthCode},
                                    {QStringLiteral("part"), head.part}});
        heads = list;
    }
    QJsonValue inks;
    if (r.cartridges) {
        QJsonArray list;
        for (const Cartridge& ink : *r.cartridges)
            list.append(QJsonObject{{QStringLiteral("colour"), ink.colour},
                                    {QStringLiteral("present"), ink.present},
                                    {QStringLiteral("level_percent"), orNull(ink.levelPercent)},
                                    {QStringLiteral("health"), ink.health},
                                    {QStringLiteral("health_code"), ink.healthCode},
                                    {QStringLiteral("part"), ink.part}});
        inks = list;
    }
    // Dividing by 10.0 rather than 10 keeps the fraction: 35 tenths become 3.5 mm, not 3.
    QJsonValue marginsValue;
    if (r.margins)
        marginsValue = QJsonObject{{QStringLiteral("left_mm"), r.margins->leftTenths / 10.0},
                                   {QStringLiteral("top_mm"), r.margins->topTenths / 10.0}};
    QJsonValue media;
    if (r.mediaSettings) {
        const MediaSettingValues& v = *r.mediaSettings;
        media = QJsonObject{{QStringLiteral("pps"), ppsWord(v.pps)},
                            {QStringLiteral("skew_check"), v.skewToleranceCheck},
                            {QStringLiteral("skew_tolerance_mm"), v.skewToleranceTenths / 10.0},
                            {QStringLiteral("preload"), v.preload},
                            {QStringLiteral("slow_edge_detection"), v.slowEdgeDetection}};
    }
    // This array is never null: with no operations it is empty. A negative state means there is
    // none and becomes null, while state 0 is written as a number.
    QJsonArray operations;
    for (const OutcomeRecord& record : r.operations) {
        const Outcome& outcome = record.outcome;
        operations.append(QJsonObject{
            {QStringLiteral("operation"), QLatin1String(operationName(record.operation))},
            {QStringLiteral("start"), timeText(record.start)},
            {QStringLiteral("end"), timeText(record.end)},
            {QStringLiteral("duration_ms"), qint64(record.durationMs)},
            {QStringLiteral("outcome"), QLatin1String(outcomeKindName(outcome.kind))},
            {QStringLiteral("reason"), outcomeReason(outcome)},
            {QStringLiteral("state"), outcome.state >= 0 ? QJsonValue(outcome.state) : QJsonValue()},
            {QStringLiteral("state_text"), outcome.stateText},
            {QStringLiteral("detail"), outcome.detail}});
    }
    QJsonArray notRead;
    for (Item item : r.notRead)
        notRead.append(itemKey(item));

    // QJsonObject keeps its keys sorted, so the order here does not set the order in the document.
    // A trace that was asked for but is empty gives [], one not asked for gives null.
    return QJsonObject{
        {QStringLiteral("program"), QJsonObject{{QStringLiteral("name"), r.programName},
                                                {QStringLiteral("version"), r.programVersion},
                                                {QStringLiteral("revision"), r.programRevision}}},
        {QStringLiteral("created"), timeText(r.createdAt)},
        {QStringLiteral("computer"), r.computerName},
        {QStringLiteral("language"),
         r.language == Language::German ? QStringLiteral("de") : QStringLiteral("en")},
        {QStringLiteral("port"), port},
        {QStringLiteral("name"), orNull(r.printerName)},
        {QStringLiteral("manufacturer"), orNull(r.manufacturer)},
        {QStringLiteral("model"), orNull(r.model)},
        {QStringLiteral("serial"), orNull(r.serial)},
        {QStringLiteral("firmware"), orNull(r.firmware)},
        {QStringLiteral("flow"), orNull(r.flowSet)},
        {QStringLiteral("source_revision"), orNull(r.sourceRevision)},
        {QStringLiteral("firmware_line"), orNull(r.firmwareLine)},
        {QStringLiteral("mac"), orNull(r.mac)},
        {QStringLiteral("address"), orNull(r.address)},
        {QStringLiteral("state"), state},
        {QStringLiteral("printheads"), heads},
        {QStringLiteral("cartridges"), inks},
        {QStringLiteral("oem"), oemJson(r.oem)},
        {QStringLiteral("errors"), QJsonArray::fromStringList(r.errorLines)},
        {QStringLiteral("media"), QJsonArray::fromStringList(r.mediaLines)},
        {QStringLiteral("margins"), marginsValue},
        {QStringLiteral("media_settings"), media},
        {QStringLiteral("page_count"), r.pageCount ? QJsonValue(double(*r.pageCount)) : QJsonValue()},
        {QStringLiteral("operations"), operations},
        {QStringLiteral("trace"),
         r.traceAsked ? QJsonValue(QJsonArray::fromStringList(r.trace)) : QJsonValue()},
        {QStringLiteral("not_read"), notRead},
    };
}

QByteArray jsonDocument(const ServiceReport& report) {
    return QJsonDocument(toJson(report)).toJson(QJsonDocument::Indented);
}

bool writeJson(const ServiceReport& report, const QString& path, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = jsonDocument(report);
    // The steps stop at the first failure, and a short write counts as one. QSaveFile writes to a
    // temporary file that replaces the target only at commit; without the commit, a file already
    // at the path keeps its content.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The caller may pass null when the reason does not matter; on success the string is left
    // untouched.
    if (error)
        *error = file.errorString();
    return false;
}

} // namespace report
