#pragma once

// Margins on the printer and in the per-printer margins files, and the application list those
// files are keyed by. The wizard's pages, combo boxes and spin boxes stay in the window: it passes
// what the operator chose and typed, and shows what the signals carry.

#include "functions/MarginWord.h"
#include "link/Outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

struct SessionContext;
class PrinterStatus;
class FlowCommands;
class IdentificationPage;

namespace margins {
// What the margin fields take, in tenths of a millimetre: the current word's reach, narrowed for
// the rest of the run once an older flow set was seen (its firmware takes no more).
inline constexpr qint32 FieldLimitTenths = 2047;
inline constexpr qint32 OlderPrinterFieldLimitTenths = 250;
} // namespace margins

class Margins : public QObject {
    Q_OBJECT

public:
    Margins(SessionContext& context, PrinterStatus& status, FlowCommands& flows,
            IdentificationPage& identification, OutcomeLog& outcomes);

    // ------------------------------------------------------------------ the printer
    // Reads both margins; on success (Done with `margins`) the labels show them and the fields
    // get them within their range (a margin the fields cannot hold is told once per read).
    Outcome App_GetMarginsFromPrinter();
    // Sends left and top (tenths) for MarginType (flow::MarginType; anything else means both)
    // and marks the labels as written over, sent or not. Done (with `margins`) when the request
    // was written.
    Outcome App_SetMarginsToPrinter(int MarginType, qint32 leftTenths, qint32 topTenths);
    // The wizard's read step: from the printer, or from the list entry `application` (Failed
    // File when the entry could not be read); then the flow set is asked again and an older one
    // narrows the fields' range.
    Outcome App_MarginRead(bool fromApplicationList, const QString& application);

    // ------------------------------------------------------------ the margins file
    // The margins of `application` (a built-in one or an entry of this printer's file) into the
    // labels, and into the fields with `flag`.
    bool App_LoadMarginsFromFile(const QString& application, bool flag);
    // Files left and top under `application` for the printer read last; an empty name (none
    // chosen) or a printer not read saves nothing.
    void App_SaveMarginsToFile(const QString& application, qint32 leftTenths, qint32 topTenths);
    void App_DeleteMarginEntryFromFile(const QString& name);

    // ------------------------------------------------------------- the application list
    void App_LoadAppListFromFile();
    void App_SaveAppListToFile();
    // Appends `name` and stores the list; false (and nothing done) for an empty name.
    bool App_AppListComboAddItem(const QString& name);
    // `listed`: the name was chosen from the list, so its first entry goes and the list is
    // stored; either way the name's margins leave this printer's file.
    void App_AppListComboDeleteItem(const QString& name, bool listed);
    // The two applications every list begins with; they are never stored.
    static QStringList builtInApplications();
    static bool isBuiltInApplication(const QString& name);
    // The operator's entries after the built-ins, in list order (the save list holds exactly
    // these); the list without built-in names, for editing.
    const QStringList& applications() const { return applications_; }
    QStringList editableApplications() const;

    // ------------------------------------------------------------------ shown values
    // "x.x" / "y.y" (marked "x.x*" / "y.y*") until margins are read again: after the printer or
    // port changed, and after a routine that may have moved the margins.
    void App_ResetMarginLabels(bool marked = false);
    QString leftLabel = QStringLiteral("x.x");
    QString topLabel = QStringLiteral("y.y");
    qint32 fieldLowTenths() const { return -fieldLimit_; }
    qint32 fieldHighTenths() const { return fieldLimit_; }
    // The margins last put into the fields, as read (before the fields' range applied).
    std::optional<margins::MarginPair> marginsRead;

signals:
    void marginLabelsChanged(const QString& left, const QString& top);
    // Values for the fields, already within their range.
    void marginFieldsChanged(qint32 leftTenths, qint32 topTenths);
    void fieldRangeChanged(qint32 lowTenths, qint32 highTenths);
    // Entries appended to, or the entry at `index` removed from, applications().
    void applicationsAdded(const QStringList& names);
    void applicationRemoved(int index);
    // A margins write reached the printer: `marginType` as flow::normalizedMarginType gives it.
    void marginsWritten(int marginType, qint32 leftTenths, qint32 topTenths);

private:
    enum class FileError { TooManyLines, NoComma, NotAnInteger, OutOfRange };
    QString marginsFilePath() const;
    QString fileErrorText(FileError error, const QString& detail) const;
    // Up to ListFileReadLimit; a longer file is said once and its head used, or, `toRewrite`,
    // refused so that no rewrite loses its rest.
    bool readFile(const QString& path, QByteArray& content, bool toRewrite = false);
    bool writeFile(const QString& path, const QByteArray& content);
    void showFileError(const QString& description);
    void setLabels(const QString& left, const QString& top);
    void showReadMargins(qint32 leftTenths, qint32 topTenths, bool setFields);
    void warnIfFieldsCannotHoldReadMargins();
    qint32 clampToFields(qint32 tenths) const;

    SessionContext& context_;
    PrinterStatus& status_;
    FlowCommands& flows_;
    IdentificationPage& identification_;
    OutcomeLog& outcomes_;
    QStringList applications_;
    // Where reading a list file larger than the cap stopped; -1 when it was read whole.
    qint64 appListUnreadFrom_ = -1;
    qint32 fieldLimit_ = margins::FieldLimitTenths;
    bool marginRangeWarned_ = false;
};
