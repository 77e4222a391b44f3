#pragma once

// The service report of one printer: what the session read of it, and what it could not read,
// as one value. Gathered from the session on the device layer; the JSON writer (ReportJson.h)
// and the PDF writer (ReportPdf.h) only tell it.

#include "functions/MarginWord.h"
#include "functions/SettingsWord.h"
#include "link/Outcome.h"
#include "resources/LangRes.h"
#include "state/SupplyRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class PrinterSession;

namespace report {

struct Printhead {
    QString slot; // "KY", "MC"
    bool present = false;
    int healthCode = 0;
    QString health; // the status page's word, in the report's language
    QString part;
};

struct Cartridge {
    QString colour; // "K", "C", "M", "Y"
    bool present = false;
    std::optional<int> levelPercent; // none without cartridge
    int healthCode = 0;
    QString health;
    QString part;
};

// What could not be read, by the names the JSON uses (the PDF tells them in words).
enum class Item {
    Identity,
    State,
    Supplies,
    OemFlags,
    Firmware,
    FlowSet,
    SourceRevision,
    Mac,
    Address,
    Margins,
    MediaSettings,
    PageCount,
};
QString itemKey(Item item);         // "identity", "firmware", "page_count" ...
const char* itemTextKey(Item item); // string-table key of its caption

struct ServiceReport {
    // The program and the computer.
    QString programName;
    QString programVersion;
    QString programRevision; // the build's source revision
    QDateTime createdAt;
    QString computerName;
    Language language = Language::English; // of the texts in the report (health words, state explanation)

    // The port: "usb" with the device path, or "lan" with the address the session talks to.
    QString port;
    QString portTarget;

    // Identity, from the device-ID string.
    std::optional<QString> printerName;
    std::optional<QString> manufacturer;
    std::optional<QString> model;
    std::optional<QString> serial;
    // Revisions, from the printer's answers; the firmware line joins them as the Printer ID page does.
    std::optional<QString> firmware;
    std::optional<QString> flowSet;
    std::optional<int> sourceRevision; // none: not read, or the firmware records none
    std::optional<QString> firmwareLine;
    std::optional<QString> mac;
    std::optional<QString> address; // the printer's own IPv4 address

    // Machine state.
    std::optional<int> stateCode;
    QString stateText;
    QStringList stateExplanation; // lines of the error episode; empty while idle

    std::optional<QList<Printhead>> printheads;
    std::optional<QList<Cartridge>> cartridges;
    std::optional<supplies::OemDeviceStatus> oem;
    QStringList errorLines; // the status page's error and media lines
    QStringList mediaLines;

    std::optional<margins::MarginPair> margins;
    std::optional<MediaSettingValues> mediaSettings;

    bool pageCountAsked = false;
    std::optional<qint64> pageCount;

    QList<OutcomeRecord> operations; // the session's outcome log, oldest first
    bool traceAsked = false;
    QStringList trace; // the last lines of the protocol log, password masked

    QList<Item> notRead; // in the order they were asked for
    bool complete() const { return notRead.isEmpty(); }
};

struct Request {
    bool pageCount = false; // the page count is a service routine: read only when asked
    bool trace = false;
    QStringList traceLines; // with trace: the protocol log so far (see TraceTail.h)
    QDateTime createdAt;    // null: now
};

// Reads the printer on the session's chosen port and fills the report. A value that is not read
// stays empty and its item goes into notRead; a printer that goes away half way gives a report of
// what came before. The operator sees no message: the report itself says what is missing. The
// window's fields (margins, media settings) are left as they are.
ServiceReport gather(PrinterSession& session, const Request& request);

// Only the program's and computer's part, for tests and for the writers' headers.
void fillProgramPart(ServiceReport& report, const QDateTime& createdAt);

} // namespace report
