/*
 * Moves margins between the printer, a text file per printer and the fields and labels of the
 * window, and keeps the list of applications that margins are filed under. Printer and file reads
 * meet in showReadMargins, which records the exact values in marginsRead and sends the fields a
 * clamped copy; the range warning later compares the two. The printer's name and serial number
 * must have been read before the margins file is used, because they form its name. The application
 * list is a separate file, and appListUnreadFrom_ links its loading to later saves.
 */
#include "functions/Margins.h"

#include "functions/FlowCommands.h"
#include "functions/FlowRequest.h"
#include "functions/IdentificationPage.h"
#include "functions/MarginsFile.h"
#include "link/SettingsFile.h"
#include "platform/SessionContext.h"
#include "state/PrinterStatus.h"

#include <QFile>

#include <algorithm>

namespace {

// The two applications every list begins with; never stored in the application list file.
struct BuiltInApp {
    const char* name;
    qint32 leftTenths, topTenths;
};
// Values are tenths of a millimetre: 42 and 49 stand for 4.2 and 4.9 mm. The names are compared as
// Latin-1, so they must stay within that character set.
constexpr BuiltInApp BuiltInApps[] = {
    {"Laser printer", 42, 49},
    {"Alignment/Druckkopfausrichtung", 50, 50},
};

// The match is exact and case-sensitive: "laser printer" is not a built-in. The pointer refers to
// the constant table and stays valid for the whole run.
const BuiltInApp* builtInApp(const QString& name) {
    for (const BuiltInApp& app : BuiltInApps) {
        if (name == QLatin1String(app.name))
            return &app;
    }
    return nullptr;
}

const QString AppListFileName = QStringLiteral("AppList.txt");

} // namespace

Margins::Margins(SessionContext& context, PrinterStatus& status, FlowCommands& flows,
                 IdentificationPage& identification, OutcomeLog& outcomes)
    : context_(context), status_(status), flows_(flows), identification_(identification),
      outcomes_(outcomes) {}

// ------------------------------------------------------------------------------- files

QString Margins::marginsFilePath() const {
    // The folder and the file name are joined as they are, so settingsPath has to end with its
    // separator. Another printer name or serial number leads to another file.
    return context_.settingsPath +
           margins::marginsFileName(status_.state.PrinterName, status_.state.PrinterSerialNumStr);
}

// True means that `content` can be used, though for a capped file it is only the head, after a
// warning. With `toRewrite` a capped file counts as a failure. The operator has been told of each
// failure here, so callers simply return.
bool Margins::readFile(const QString& path, QByteArray& content, bool toRewrite) {
    QString error;
    bool capped = false;
    // Capped as the printer and application lists: a huge file costs neither memory nor time.
    if (!readListFile(path, content, error, ListFileReadLimit, capped)) {
        showFileError(path + QStringLiteral(": ") + error);
        return false;
    }
    if (!capped)
        return true;
    // A rewrite of the head alone would lose the rest of the file: it is refused instead.
    if (toRewrite) {
        showFileError(fileErrorText(FileError::TooManyLines, path));
        return false;
    }
    context_.App_ShowMessage(context_.Text("String_ListFileCapped").arg(path).arg(ListFileReadLimit / 1024),
                             context_.Text("ExceptionError"), MessageIcon::Warning);
    return true;
}

bool Margins::writeFile(const QString& path, const QByteArray& content) {
    QString error;
    if (saveSettingsFile(path, content, error))
        return true;
    showFileError(path + QStringLiteral(": ") + error);
    return false;
}

void Margins::showFileError(const QString& description) {
    context_.App_ShowMessage(description, context_.Text("ExceptionError"), MessageIcon::Error);
}

QString Margins::fileErrorText(FileError error, const QString& detail) const {
    // One arg() call per text: a "%1" inside a path or an entry is never filled in itself.
    switch (error) {
    case FileError::TooManyLines:
        return context_.Text("String_MarginsFileTooManyLines")
            .arg(detail, QString::number(margins::MaxFileLines));
    case FileError::NoComma:
        return context_.Text("String_MarginsEntryNoComma").arg(detail);
    case FileError::NotAnInteger:
        return context_.Text("String_MarginsEntryNotInteger").arg(detail);
    case FileError::OutOfRange:
        return context_.Text("String_MarginsEntryOutOfRange")
            .arg(detail, margins::formatTenths(fieldLowTenths()), margins::formatTenths(fieldHighTenths()));
    }
    return QString();
}

// ------------------------------------------------------------------------- shown values

void Margins::setLabels(const QString& left, const QString& top) {
    leftLabel = left;
    topLabel = top;
    emit marginLabelsChanged(leftLabel, topLabel);
}

void Margins::App_ResetMarginLabels(bool marked) {
    const QString mark = marked ? QStringLiteral("*") : QString();
    setLabels(QStringLiteral("x.x") + mark, QStringLiteral("y.y") + mark);
}

qint32 Margins::clampToFields(qint32 tenths) const {
    return std::clamp(tenths, fieldLowTenths(), fieldHighTenths());
}

// The labels show what was read; the fields hold it within their range, and the operator is told
// once per read when they cannot.
void Margins::showReadMargins(qint32 leftTenths, qint32 topTenths, bool setFields) {
    // Without `setFields` only the labels change: marginsRead, the fields and the warning state
    // keep what an earlier read left. With it, marginsRead holds the unclamped values, since the
    // clamped ones could no longer show that something did not fit.
    setLabels(margins::formatTenths(leftTenths), margins::formatTenths(topTenths));
    if (!setFields)
        return;
    marginsRead = margins::MarginPair{leftTenths, topTenths};
    marginRangeWarned_ = false;
    emit marginFieldsChanged(clampToFields(leftTenths), clampToFields(topTenths));
}

// The operator must not be left believing that the printer holds what the fields show.
void Margins::warnIfFieldsCannotHoldReadMargins() {
    // The flag is set before the message is shown and reset by the next read that sets the fields.
    // App_MarginRead can therefore call this a second time after narrowing the range without
    // repeating a warning already given for the same values.
    if (!marginsRead || marginRangeWarned_)
        return;
    if (clampToFields(marginsRead->leftTenths) == marginsRead->leftTenths &&
        clampToFields(marginsRead->topTenths) == marginsRead->topTenths)
        return;
    marginRangeWarned_ = true;
    const QString text =
        context_.Text("String_MarginsReadOutOfRange")
            .arg(margins::formatTenths(marginsRead->leftTenths),
                 margins::formatTenths(marginsRead->topTenths), margins::formatTenths(fieldLowTenths()),
                 margins::formatTenths(fieldHighTenths()));
    context_.App_ShowMessage(text, context_.MessageBoxCaption, MessageIcon::Warning);
}

// ------------------------------------------------------------------- the printer

Outcome Margins::App_GetMarginsFromPrinter() {
    OutcomeLog::Scope scope(outcomes_, Operation::MarginsRead);
    context_.op.beginWait();
    context_.platform.events.processEvents();
    qint32 word = 0;
    Outcome outcome = flows_.runFlowForResult(flow::GetMargins, word);
    // Printer_GetPrinterFlowRev has to run before Oldmargin is looked at, as it sets it. Its
    // result is not needed: a failed query leaves Oldmargin false and the word is decoded in the
    // current layout.
    if (outcome) {
        // The packing depends on the flow set, which may have changed with the printer.
        identification_.Printer_GetPrinterFlowRev();
        const auto layout =
            identification_.Oldmargin ? margins::WordLayout::Older : margins::WordLayout::Current;
        const margins::MarginPair read = margins::decodeMarginWord(quint32(word), layout);
        showReadMargins(read.leftTenths, read.topTenths, true);
        outcome.margins = MarginValues{read.leftTenths, read.topTenths};
    }
    context_.op.endWait();
    context_.platform.events.processEvents();
    // The message comes after endWait, so the operator does not have to answer it while the wait
    // is still on.
    if (outcome)
        warnIfFieldsCannotHoldReadMargins();
    return scope.finish(outcome);
}

Outcome Margins::App_SetMarginsToPrinter(int MarginType, qint32 leftTenths, qint32 topTenths) {
    OutcomeLog::Scope scope(outcomes_, Operation::MarginsWrite);
    // Normalized here as well as in flowRequest, so that marginsWritten names the choice that was
    // really sent: a MarginType of 7 goes out as 3 and is announced as 3.
    const qint32 type = flow::normalizedMarginType(MarginType);
    Outcome sent = flows_.runFlow(flow::SetMargins, leftTenths, topTenths, type);
    // The star says that a label shows the last read value, which a write may have overtaken. It
    // is added once: "4.2" becomes "4.2*" and stays so after further writes. The labels are marked
    // after a refused send too.
    const auto marked = [](const QString& text) {
        return text.contains(QLatin1Char('*')) ? text : text + QLatin1Char('*');
    };
    setLabels(marked(leftLabel), marked(topLabel));
    if (sent) {
        emit marginsWritten(type, leftTenths, topTenths);
        sent.margins = MarginValues{leftTenths, topTenths};
    }
    context_.platform.events.processEvents();
    return scope.finish(sent);
}

Outcome Margins::App_MarginRead(bool fromApplicationList, const QString& application) {
    OutcomeLog::Scope scope(outcomes_, Operation::MarginsRead);
    // This start value is what a failed file load returns; the printer branch replaces it with its
    // own outcome.
    Outcome done = Outcome::failed(FailedStep::File);
    if (!fromApplicationList) {
        done = App_GetMarginsFromPrinter();
    } else if (App_LoadMarginsFromFile(application, true) && marginsRead) {
        done = Outcome::done();
        done.margins = MarginValues{marginsRead->leftTenths, marginsRead->topTenths};
    }
    // Asked for file reads and failed reads too, because the field range depends on the connected
    // printer and not on where the margins came from.
    identification_.Printer_GetPrinterFlowRev();
    if (identification_.Oldmargin) {
        // The new range is announced before the values, so that the fields already have it when
        // the newly clamped margins arrive. marginsRead may be dereferenced below because both
        // ways to a successful `done` have filled it.
        fieldLimit_ = margins::OlderPrinterFieldLimitTenths;
        emit fieldRangeChanged(fieldLowTenths(), fieldHighTenths());
        if (done) {
            // What was just read may fit the old range only.
            emit marginFieldsChanged(clampToFields(marginsRead->leftTenths),
                                     clampToFields(marginsRead->topTenths));
            warnIfFieldsCannotHoldReadMargins();
        }
    }
    return scope.finish(done);
}

// ------------------------------------------------------------------ the margins file

bool Margins::App_LoadMarginsFromFile(const QString& application, bool flag) {
    // Emptied first, so that no failed load leaves the numbers of another application standing.
    setLabels(QString(), QString());
    // Built-ins are answered before any file is touched: they load without a margins file, and an
    // entry of the same name in that file is not consulted.
    if (const BuiltInApp* app = builtInApp(application)) {
        // The order matters: showReadMargins writes the labels in the desktop's notation, and the
        // setLabels call after it replaces them with the fixed form.
        showReadMargins(app->leftTenths, app->topTenths, flag);
        // Fixed texts of the program ("4.2"), not numbers in the desktop's notation ("4,2").
        setLabels(margins::formatTenths(app->leftTenths, QLocale::c()),
                  margins::formatTenths(app->topTenths, QLocale::c()));
        return true;
    }
    const QString path = marginsFilePath();
    if (!QFile::exists(path)) {
        context_.App_ShowMessage(context_.Text("String_NoAppEntries"), QStringLiteral("Error"),
                                 MessageIcon::Error);
        return false;
    }
    QByteArray content;
    if (!readFile(path, content))
        return false;
    const QStringList lines = margins::readLines(content);
    const int index = margins::findEntry(lines, application);
    if (index < 0) {
        context_.App_ShowMessage(context_.Text("String_MarginEntry"),
                                 context_.MessageBoxCaption + QStringLiteral(": Error"), MessageIcon::Error);
        return false;
    }
    margins::EntryError entryError = margins::EntryError::None;
    const auto entry = margins::parseEntry(lines[index], &entryError);
    if (!entry) {
        showFileError(fileErrorText(entryError == margins::EntryError::NoComma ? FileError::NoComma
                                                                               : FileError::NotAnInteger,
                                    lines[index]));
        return false;
    }
    // Both values are checked before either is shown. Unlike a printer read, which is clamped with
    // a warning, an entry outside the fields' range is refused whole.
    for (qint32 value : {entry->leftTenths, entry->topTenths}) {
        if (clampToFields(value) != value) {
            showFileError(fileErrorText(FileError::OutOfRange, lines[index]));
            return false;
        }
    }
    showReadMargins(entry->leftTenths, entry->topTenths, flag);
    return true;
}

void Margins::App_SaveMarginsToFile(const QString& application, qint32 leftTenths, qint32 topTenths) {
    const auto isUnknown = [](const QString& text) {
        return text.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
    };
    const PrinterState& state = status_.state;
    // Without a printer read there is no name to file the margins under.
    if (application.isEmpty() || state.PrinterName.isEmpty() || isUnknown(state.PrinterName) ||
        isUnknown(state.PrinterSerialNumStr))
        return;
    const QString path = marginsFilePath();
    // With no file yet the content stays empty, and the entry becomes the first of a new file. An
    // existing file must be read completely, or nothing is written.
    QByteArray content;
    if (QFile::exists(path) && !readFile(path, content, true))
        return;
    const QString entry = margins::entryLine(application, {leftTenths, topTenths});
    // An empty result means that the file would exceed its line limit; it is then reported and
    // left unchanged.
    const auto lines = margins::withEntry(margins::readLines(content), application, entry);
    if (!lines) {
        showFileError(fileErrorText(FileError::TooManyLines, path));
        return;
    }
    writeFile(path, margins::rewriteLines(content, *lines));
}

void Margins::App_DeleteMarginEntryFromFile(const QString& name) {
    const QString path = marginsFilePath();
    // An empty name or a missing file means there is nothing to delete, which is not reported as
    // an error.
    if (name.isEmpty() || !QFile::exists(path))
        return;
    QByteArray content;
    if (!readFile(path, content, true))
        return;
    const auto lines = margins::withoutEntries(margins::readLines(content), name);
    if (!lines) {
        showFileError(fileErrorText(FileError::TooManyLines, path));
        return;
    }
    writeFile(path, margins::rewriteLines(content, *lines));
}

// ----------------------------------------------------------------------- application list

QStringList Margins::builtInApplications() {
    QStringList names;
    for (const BuiltInApp& app : BuiltInApps)
        names.append(QLatin1String(app.name));
    return names;
}

bool Margins::isBuiltInApplication(const QString& name) {
    return builtInApp(name) != nullptr;
}

// These are the entries that go into the list file. A user entry named like a built-in stays in
// applications_ but is left out here.
QStringList Margins::editableApplications() const {
    QStringList names;
    for (const QString& name : applications_) {
        if (!builtInApp(name))
            names.append(name);
    }
    return names;
}

void Margins::App_LoadAppListFromFile() {
    const QString path = context_.settingsPath + AppListFileName;
    if (!QFile::exists(path))
        return;
    QByteArray content;
    QString error;
    bool capped = false;
    if (!readListFile(path, content, error, ListFileReadLimit, capped)) {
        showFileError(path + QStringLiteral(": ") + error);
        return;
    }
    if (capped)
        context_.App_ShowMessage(
            context_.Text("String_ListFileCapped").arg(path).arg(ListFileReadLimit / 1024),
            context_.Text("ExceptionError"), MessageIcon::Warning);
    // The lines beyond the cap were never read; a save must carry them over, not drop them.
    appListUnreadFrom_ = capped ? content.size() : -1;
    const QStringList names = margins::readAppList(content);
    // Added to the entries already held, not put in their place; the signal carries the new names
    // only.
    applications_.append(names);
    emit applicationsAdded(names);
}

void Margins::App_SaveAppListToFile() {
    const QString path = context_.settingsPath + AppListFileName;
    QByteArray content = margins::writeLines(editableApplications());
    // Measured before the unread part is appended, as this is the offset at which that part will
    // start in the new file.
    const qint64 headSize = content.size();
    if (appListUnreadFrom_ >= 0) {
        // The rest must be fetched before writeFile replaces the file at the same path. The block
        // also closes the file again before that write.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(appListUnreadFrom_)) {
            // Without the unread lines the save would lose them: the file stays as it is.
            showFileError(path + QStringLiteral(": ") + file.errorString());
            return;
        }
        // With "A\r" read and "\nB" unread, the leftover LF would come out as an empty line
        // between A and B, so it is dropped. An LF without a CR before it is kept.
        QByteArray unread = file.readAll();
        // A cut between the CR and the LF of one line end leaves the LF at the unread part's start.
        if (unread.startsWith('\n') && appListUnreadFrom_ > 0 && file.seek(appListUnreadFrom_ - 1) &&
            file.read(1) == "\r")
            unread.remove(0, 1);
        content += unread;
    }
    // Moved only after a successful write. If the entries took 40 bytes, the next save takes the
    // rest from byte 40; with the former offset it would repeat or lose lines. After a failed
    // write the former offset is kept.
    if (writeFile(path, content) && appListUnreadFrom_ >= 0)
        appListUnreadFrom_ = headSize; // the unread lines now follow the entries just written
}

// True says that the name was added to the list, not that the file was saved; a failed save shows
// its own message. Duplicates are not filtered out.
bool Margins::App_AppListComboAddItem(const QString& name) {
    if (name.isEmpty())
        return false;
    applications_.append(name);
    emit applicationsAdded({name});
    App_SaveAppListToFile();
    return true;
}

void Margins::App_AppListComboDeleteItem(const QString& name, bool listed) {
    if (listed) {
        // A user entry may carry a built-in's name: only the operator's entries are looked at.
        const int index = int(applications_.indexOf(name));
        if (index >= 0) {
            applications_.removeAt(index);
            emit applicationRemoved(index);
        }
        App_SaveAppListToFile();
    }
    // Done for unlisted names as well, so that margins saved under a name that is not in the list
    // can also be deleted.
    App_DeleteMarginEntryFromFile(name);
}
