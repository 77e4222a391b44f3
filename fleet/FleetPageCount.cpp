/*
 * Reads a page count through a temporary session and stores it for a registered printer. Before
 * the count routine starts, the read checks that a printer of the family answers, that its serial
 * is the expected one and that it is idle; the first check that fails ends it with a reason. The
 * storing function takes the address from the registry and leaves the read to the reader it is
 * given. In both results, pages being set is the sign of success.
 */
#include "fleet/FleetPageCount.h"

#include "fleet/FleetRegistry.h"
#include "functions/ServiceRules.h"
#include "session/PrinterSession.h"
#include "state/MachineStateTable.h"

namespace fleet {

namespace {

// Nobody sits at this session: its boxes are kept, not shown. A box that asks goes unanswered
// (Cancel); the count's own box only tells.
class QuietOperator final : public Operator {
public:
    // Keeps only the latest warning or error; other messages leave the text alone. Ok is answered
    // only where it is the sole choice, so a question never gets a yes.
    MessageAnswer showMessage(const MessageRequest& request) override {
        if (request.icon == MessageIcon::Error || request.icon == MessageIcon::Warning)
            told = request.text;
        return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    void showProgress(const ProgressRequest&) override {}
    void hideProgress() override {}
    bool cancelRequested() override { return false; }
    void beginWait() override {}
    void endWait() override {}

    QString told; // the last warning or error, CR LF as spaces by the caller
};

// The message told to the operator wins over the outcome's codes. Without one, the kind and
// whichever of refusal, step and link error are set are joined by spaces inside the brackets.
QString outcomeFailure(const Outcome& outcome, const QString& told) {
    if (!told.isEmpty())
        return QString(told).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).simplified();
    QString why = QString::fromLatin1(outcomeKindName(outcome.kind));
    if (outcome.refusal != Refusal::None)
        why += QLatin1Char(' ') + QString::fromLatin1(refusalName(outcome.refusal));
    if (outcome.step != FailedStep::None)
        why += QLatin1Char(' ') + QString::fromLatin1(failedStepName(outcome.step));
    if (outcome.linkError != LinkError::None)
        why += QLatin1Char(' ') + QString::fromLatin1(linkErrorName(outcome.linkError));
    return QStringLiteral("the page count was not read (%1)").arg(why);
}

} // namespace

PageCountRead readPageCount(const DevicePlatform& platform, const QString& settingsPath,
                            const QString& address, const QString& serial) {
    // Declared before the session that is built on them, so that they are destroyed after it.
    QuietOperator op;
    Texts texts; // English: the failure goes to the registry's callers as English
    PrinterSession session(platform, op, texts, settingsPath);
    session.connection.setPort(PortKind::Lan);
    session.connection.chooseLanPrinter(address);
    PageCountRead read;
    PrinterStatus& status = session.status;
    // On failure, a device ID that is present tells a printer outside the family from an address
    // where nothing answered.
    if (!status.Printer_GetPrinterName(true)) {
        read.failure = status.state.PrinterDevIDStr.isEmpty()
                           ? QStringLiteral("no printer answers at %1").arg(address)
                           : QStringLiteral("the printer at %1 is not one of the family").arg(address);
        return read;
    }
    // An address can pass to another printer, whose count must not be stored under this serial. An
    // empty expected serial skips the check.
    if (!serial.isEmpty() && status.state.PrinterSerialNumStr != serial) {
        read.otherSerial = status.state.PrinterSerialNumStr;
        read.failure = QStringLiteral("the printer at %1 is %2 now, not %3: nothing read")
                           .arg(address, read.otherSerial, serial);
        return read;
    }
    // The routine itself waits for nothing it did not start: a busy printer is told, not queued.
    if (const int state = status.Printer_GetPrinterMS(false); state != machinestate::Idle) {
        read.failure = QStringLiteral("the printer is busy (%1 %2): try again when it is idle")
                           .arg(state)
                           .arg(status.state.PrinterMSString);
        return read;
    }
    const Outcome counted = session.service.App_ExecuteServiceCommands(service::PageCount);
    // A successful outcome without a count is still a failure, so pages and failure are never both
    // left empty by this step.
    if (counted && counted.pageCount)
        read.pages = *counted.pageCount;
    else
        read.failure = outcomeFailure(counted, op.told);
    return read;
}

PageCountRead readAndStorePageCount(FleetDatabase& database, Calendar& calendar, const QString& serial,
                                    const PageCountReader& reader) {
    FleetRegistry registry(database);
    const std::optional<FleetPrinter> printer = registry.printer(serial);
    PageCountRead read;
    if (!printer) {
        read.failure = QStringLiteral("no printer %1 in %2").arg(serial, database.file());
        return read;
    }
    if (printer->address.isEmpty()) {
        read.failure = QStringLiteral("%1 has no address to ask").arg(serial);
        return read;
    }
    read = reader(printer->address, serial);
    // The reader's failure and otherSerial go back to the caller unchanged, and nothing is stored.
    if (!read.pages)
        return read;
    // A count that could not be stored is withdrawn, so pages in the result means that the
    // registry has it.
    if (const auto fault = registry.storePageCount(serial, *read.pages, calendar.nowUtc())) {
        read.failure = fault->message();
        read.pages.reset();
    }
    return read;
}

} // namespace fleet
