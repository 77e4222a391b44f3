#include "cli/FleetCommands.h"

#include "cli/Terminal.h"
#include "fleet/FleetFiles.h"
#include "fleet/FleetMonitor.h"
#include "fleet/FleetPageCount.h"
#include "fleet/FleetSettingsFile.h"
#include "fleet/RangeSweep.h"
#include "net/IpAddress.h"
#include "platform/linux/NetInterfacesLinux.h"
#include "platform/linux/QtClock.h"
#include "resources/SettingsFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QSaveFile>

#include <cstdio>

namespace cli {

namespace {

enum ExitStatus { Done = 0, Failed = 1, Usage = 2, NotFound = 3 };

// Options that take a value; the others are flags.
const QStringList valueOptions = {
    QStringLiteral("--fleet-db"),       QStringLiteral("--settings-dir"),  QStringLiteral("--interval"),
    QStringLiteral("--since"),          QStringLiteral("--range"),         QStringLiteral("--rate"),
    QStringLiteral("--backoff-limit"),  QStringLiteral("--low-level"),     QStringLiteral("--silence-alert"),
    QStringLiteral("--retention-days"), QStringLiteral("--local-address"), QStringLiteral("--lang"),
};
const QStringList flagOptions = {QStringLiteral("--json"), QStringLiteral("--open")};

// The commands' texts: the string tables' "Cli_Fleet..." keys, in the language of --lang or the
// system's.
class FleetTexts {
public:
    explicit FleetTexts(Language language) : table_(&tables_[language]) {}
    QString operator()(const char* key) const { return table_->GetString(QString::fromLatin1(key)); }

private:
    LangRes tables_;
    const StringTable* table_;
};

// --lang en|de wins over the system's language; another value is told by the parse.
Language languageOf(const QStringList& arguments, Language fallback) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == QLatin1String("--lang") && i + 1 < arguments.size())
            value = arguments[i + 1];
        else if (arguments[i].startsWith(QLatin1String("--lang=")))
            value = arguments[i].mid(7);
        else
            continue;
        if (value == QLatin1String("de"))
            fallback = Language::German;
        else if (value == QLatin1String("en"))
            fallback = Language::English;
    }
    return fallback;
}

struct FleetArguments {
    QStringList words; // after "fleet"
    QMultiMap<QString, QString> values;
    QSet<QString> flags;
    QString error;

    QString value(const QString& name) const { return values.value(name); }
    bool has(const QString& name) const { return values.contains(name) || flags.contains(name); }
};

FleetArguments parse(const QStringList& arguments, const FleetTexts& tx) {
    FleetArguments parsed;
    bool sawFleet = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.section(QLatin1Char('='), 0, 0);
            if (valueOptions.contains(name)) {
                if (a.contains(QLatin1Char('='))) {
                    parsed.values.insert(name, a.section(QLatin1Char('='), 1));
                } else if (i + 1 < arguments.size()) {
                    parsed.values.insert(name, arguments[++i]);
                } else {
                    parsed.error = tx("Cli_FleetNeedsValue").arg(name);
                    return parsed;
                }
            } else if (flagOptions.contains(a)) {
                parsed.flags.insert(a);
            } else {
                parsed.error = tx("Cli_FleetUnknownOption").arg(a);
                return parsed;
            }
        } else if (!sawFleet) {
            sawFleet = a == QLatin1String("fleet");
        } else {
            parsed.words << a;
        }
    }
    const QString lang = parsed.value(QStringLiteral("--lang"));
    if (!lang.isEmpty() && lang != QLatin1String("en") && lang != QLatin1String("de"))
        parsed.error = tx("Cli_FleetBadLanguage").arg(lang);
    return parsed;
}

// A whole number option within bounds, or the text of why not.
std::optional<int> number(const FleetTexts& tx, const FleetArguments& args, const QString& name, int fallback,
                          int low, int high, QString& error) {
    if (!args.values.contains(name))
        return fallback;
    bool ok = false;
    const int value = args.value(name).toInt(&ok);
    if (!ok || value < low || value > high) {
        error = tx("Cli_FleetNeedsNumber").arg(name).arg(low).arg(high);
        return std::nullopt;
    }
    return value;
}

QString age(const FleetTexts& tx, const QDateTime& then, const QDateTime& now) {
    if (!then.isValid())
        return tx("Cli_FleetNever");
    const qint64 s = qMax<qint64>(0, then.secsTo(now));
    if (s < 120)
        return tx("Cli_FleetAgeSeconds").arg(s);
    if (s < 2 * 3600)
        return tx("Cli_FleetAgeMinutes").arg(s / 60);
    if (s < 2 * 86400)
        return tx("Cli_FleetAgeHours").arg(s / 3600);
    return tx("Cli_FleetAgeDays").arg(s / 86400);
}

QString levels(const fleet::FleetPrinter& p) {
    QStringList parts;
    for (fleet::Colour colour : fleet::Colours) {
        const QString letter = fleet::colourText(colour);
        if (!p.last || !p.last->suppliesRead) {
            parts << letter + QStringLiteral("?");
            continue;
        }
        const fleet::CartridgeReading& c = p.last->cartridges[std::size_t(colour)];
        if (!c.present)
            parts << letter + QStringLiteral("-");
        else
            parts << letter + (c.level ? QString::number(*c.level) : QStringLiteral("?")) +
                         (c.health == fleet::HealthOk ? QString() : QStringLiteral("!"));
    }
    return parts.join(QLatin1Char(' '));
}

QString statusLine(const FleetTexts& tx, const fleet::FleetPrinter& p, const fleet::Thresholds& thresholds,
                   const QDateTime& now) {
    const QString condition = fleet::conditionKey(p.condition(thresholds)).toUpper();
    const QString state =
        p.last ? (p.last->stateText.isEmpty() && p.last->state ? QString::number(*p.last->state)
                                                               : p.last->stateText)
               : QStringLiteral("-");
    QString seen = tx("Cli_FleetSeen").arg(age(tx, p.lastSeen, now));
    if (p.notAnsweringSince.isValid())
        seen = tx("Cli_FleetNotAnsweringSince")
                   .arg(p.notAnsweringSince.toString(Qt::ISODate), age(tx, p.readAt, now));
    return QStringLiteral("%1  %2  %3  %4  %5  %6  %7")
        .arg(condition, -13)
        .arg(p.serial, -14)
        .arg(p.address, -15)
        .arg(p.name.isEmpty() ? QStringLiteral("-") : p.name, -12)
        .arg(state, -18)
        .arg(levels(p), seen);
}

QString jsonLine(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

class FleetRun {
public:
    FleetRun(const FleetArguments& args, FleetEnvironment& env, const FleetTexts& tx)
        : args_(args), env_(env), tx(tx) {}

    int run() {
        const QString command = args_.words.value(0);
        if (command.isEmpty() || args_.words.value(0) == QLatin1String("help")) {
            env_.out(tx("Cli_FleetUsage"));
            return command.isEmpty() ? Usage : Done;
        }
        if (!settings())
            return Usage;
        const QString file = args_.values.contains(QStringLiteral("--fleet-db"))
                                 ? args_.value(QStringLiteral("--fleet-db"))
                                 : env_.defaultDatabase;
        if (const auto fault = db_.open(file)) {
            env_.err(fault->message());
            return Failed;
        }
        const QStringList operands = args_.words.mid(1);
        if (command == QLatin1String("add"))
            return add(operands);
        if (command == QLatin1String("import") && operands.size() == 1)
            return importFile(operands[0]);
        if (command == QLatin1String("export") && operands.size() == 1)
            return exportFile(operands[0]);
        if (command == QLatin1String("list") && operands.isEmpty())
            return list();
        if (command == QLatin1String("scan") && operands.isEmpty())
            return scan();
        if (command == QLatin1String("status") && operands.isEmpty())
            return status();
        if (command == QLatin1String("watch") && operands.isEmpty())
            return watch();
        if (command == QLatin1String("history") && operands.size() == 1)
            return history(operands[0]);
        if (command == QLatin1String("alerts") && operands.isEmpty())
            return alerts();
        if (command == QLatin1String("remove") && operands.size() == 1)
            return remove(operands[0]);
        if (command == QLatin1String("page-count") && operands.size() == 1)
            return pageCount(operands[0]);
        env_.err(tx("Cli_FleetWrongCommand").arg(args_.words.join(u' '), tx("Cli_FleetUsage")));
        return Usage;
    }

private:
    bool settings() {
        QString error;
        // The window's defaults and bounds (fleet/FleetSettingsFile.h).
        const fleet::FleetSettings d;
        auto option = [&](const char* name, int fallback, fleet::SettingBounds bounds) {
            return number(tx, args_, QLatin1String(name), fallback, bounds.low, bounds.high, error);
        };
        const auto interval = option("--interval", d.intervalSeconds, fleet::IntervalBounds);
        const auto backoff = option("--backoff-limit", d.backoffLimitSeconds, fleet::BackoffBounds);
        const auto low = option("--low-level", d.thresholds.lowLevelPercent, fleet::LowLevelBounds);
        const auto silence = option("--silence-alert", d.notAnsweringAlertMinutes, fleet::SilenceBounds);
        const auto retention = option("--retention-days", d.retention.days, fleet::RetentionBounds);
        const auto rate = number(tx, args_, QStringLiteral("--rate"), 500, 1, 100000, error);
        if (!error.isEmpty()) {
            env_.err(error);
            return false;
        }
        settings_.intervalSeconds = *interval;
        settings_.backoffLimitSeconds = *backoff;
        settings_.thresholds.lowLevelPercent = *low;
        settings_.notAnsweringAlertMinutes = *silence;
        settings_.retention.days = *retention;
        sweep_.ratePerSecond = *rate;
        if (args_.values.contains(QStringLiteral("--since"))) {
            const QString text = args_.value(QStringLiteral("--since"));
            since_ = QDateTime::fromString(text, Qt::ISODate);
            if (!since_.isValid()) {
                const QDate day = QDate::fromString(text, Qt::ISODate);
                if (day.isValid())
                    since_ = QDateTime(day, QTime(0, 0), Qt::UTC);
            }
            if (!since_.isValid()) {
                env_.err(tx("Cli_FleetBadSince"));
                return false;
            }
            since_ = since_.toUTC();
        }
        return true;
    }

    bool json() const { return args_.flags.contains(QStringLiteral("--json")); }

    std::unique_ptr<fleet::DatagramPort> port(const QString& local = {}) {
        QString fault;
        std::unique_ptr<fleet::DatagramPort> opened =
            env_.openPort(local.isEmpty() ? args_.value(QStringLiteral("--local-address")) : local, fault);
        if (!opened)
            env_.err(tx("Cli_FleetNoSocket").arg(fault));
        return opened;
    }

    bool told(const std::optional<fleet::DatabaseFault>& fault) {
        if (fault)
            env_.err(fault->message());
        return fault.has_value();
    }

    // Joins what a round or a sweep found; one line each.
    int joinFound(const QList<fleet::PollAnswer>& found, fleet::JoinSource source) {
        fleet::FleetRegistry registry(db_);
        const QDateTime now = env_.calendar.nowUtc();
        for (const fleet::PollAnswer& answer : found) {
            const auto joined = registry.join(answer.reading.serial, answer.address, now, source);
            if (const auto* fault = std::get_if<fleet::DatabaseFault>(&joined)) {
                env_.err(fault->message());
                return Failed;
            }
            static const char* const words[] = {"added", "moved", "known"};
            static const char* const joinedKeys[] = {"Cli_FleetJoinedAdded", "Cli_FleetJoinedMoved",
                                                     "Cli_FleetJoinedKnown"};
            const char* word = words[int(std::get<fleet::JoinResult>(joined))];
            if (json())
                env_.out(jsonLine({{QStringLiteral("serial"), answer.reading.serial},
                                   {QStringLiteral("address"), answer.address},
                                   {QStringLiteral("result"), QString::fromLatin1(word)}}));
            else
                env_.out(tx(joinedKeys[int(std::get<fleet::JoinResult>(joined))])
                             .arg(answer.reading.serial, answer.address));
        }
        return Done;
    }

    int add(const QStringList& operands) {
        if (operands.isEmpty()) {
            env_.err(tx("Cli_FleetUsage"));
            return Usage;
        }
        QList<fleet::AddressRange> ranges;
        for (const QString& operand : operands) {
            const auto range = fleet::parseRange(operand);
            if (const auto* error = std::get_if<QString>(&range)) {
                env_.err(*error);
                return Usage;
            }
            ranges << std::get<fleet::AddressRange>(range);
        }
        auto socket = port();
        if (!socket)
            return Failed;
        fleet::FleetRegistry registry(db_);
        int result = Done;
        for (qsizetype i = 0; i < ranges.size(); ++i) {
            const fleet::AddressRange& range = ranges[i];
            if (range.size() == 1) {
                // One address: asked now; if it is silent it waits in the registry for its answer.
                fleet::FleetPoll poll(env_.clock, *socket, settings_.poll);
                const fleet::RoundOutcome outcome =
                    poll.round({{fleet::addressText(range.first), QString()}});
                const fleet::PollAnswer& answer = outcome.answers.front();
                if (answer.kind == fleet::PollAnswer::Kind::Answered && !answer.reading.serial.isEmpty()) {
                    result = qMax(result, joinFound({answer}, fleet::JoinSource::Manual));
                } else if (answer.kind == fleet::PollAnswer::Kind::Foreign) {
                    env_.err(tx("Cli_FleetForeign").arg(answer.address));
                    result = qMax(result, int(NotFound));
                } else {
                    if (told(registry.addPending(answer.address, {}, fleet::JoinSource::Manual)))
                        return Failed;
                    env_.out(tx("Cli_FleetPending").arg(answer.address));
                }
                continue;
            }
            const fleet::SweepResult swept = fleet::sweepRange(env_.clock, *socket, range, sweep_, env_.stop);
            env_.err(tx("Cli_FleetSwept")
                         .arg(operands[i])
                         .arg(swept.probed)
                         .arg(swept.responders)
                         .arg(swept.printers.size()));
            result = qMax(result, joinFound(swept.printers, fleet::JoinSource::Range));
            if (swept.cancelled)
                return 130;
        }
        return result;
    }

    int scan() {
        const QStringList texts = args_.values.values(QStringLiteral("--range"));
        if (!texts.isEmpty()) {
            QStringList operands = texts;
            std::reverse(operands.begin(), operands.end()); // QMultiMap gives the last first
            return add(operands);
        }
        const QStringList adapters = env_.adapterAddresses();
        if (adapters.isEmpty()) {
            env_.err(tx("Cli_FleetNoAdapter"));
            return NotFound;
        }
        int result = Done;
        for (const QString& adapter : adapters) {
            auto socket = port(adapter);
            if (!socket)
                return Failed;
            const fleet::SweepResult found = fleet::broadcastScan(env_.clock, *socket, sweep_, env_.stop);
            env_.err(tx("Cli_FleetScanned").arg(adapter).arg(found.responders).arg(found.printers.size()));
            result = qMax(result, joinFound(found.printers, fleet::JoinSource::Scan));
            if (found.cancelled)
                return 130;
        }
        return result;
    }

    int importFile(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            env_.err(tx("Cli_FleetCannotRead").arg(path, file.errorString()));
            return Failed;
        }
        const QByteArray bytes = file.readAll();
        QList<fleet::ImportRow> rows;
        QList<QPair<int, QString>> refused;
        fleet::JoinSource source = fleet::JoinSource::Csv;
        if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
            const auto parsed = fleet::parseCsv(bytes);
            if (const auto* error = std::get_if<QString>(&parsed)) {
                env_.err(QStringLiteral("%1: %2").arg(path, *error));
                return Failed;
            }
            rows = std::get<fleet::CsvRows>(parsed).rows;
            refused = std::get<fleet::CsvRows>(parsed).refused;
        } else {
            rows = fleet::printerListRows(bytes); // printer.lst: an address and a label a line
            source = fleet::JoinSource::PrinterList;
        }
        for (const auto& [line, why] : refused)
            env_.err(tx("Cli_FleetLineLeftOut").arg(path).arg(line).arg(why));
        const auto report = fleet::FleetRegistry(db_).import(rows, source, env_.calendar.nowUtc());
        if (const auto* fault = std::get_if<fleet::DatabaseFault>(&report)) {
            env_.err(fault->message());
            return Failed;
        }
        const fleet::ImportReport& done = std::get<fleet::ImportReport>(report);
        env_.out(tx("Cli_FleetImported")
                     .arg(path)
                     .arg(done.added)
                     .arg(done.updated)
                     .arg(done.pending)
                     .arg(refused.size()));
        return refused.isEmpty() ? Done : Failed;
    }

    int exportFile(const QString& path) {
        const QByteArray csv = fleet::exportCsv(fleet::FleetRegistry(db_).printers(settings_.thresholds));
        if (path == QLatin1String("-")) {
            for (const QString& line :
                 QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                env_.out(line);
            return Done;
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
            env_.err(tx("Cli_FleetCannotWrite").arg(path, file.errorString()));
            return Failed;
        }
        return Done;
    }

    void printPrinters(const QList<fleet::FleetPrinter>& printers) {
        const QDateTime now = env_.calendar.nowUtc();
        for (const fleet::FleetPrinter& p : printers)
            env_.out(json() ? jsonLine(fleet::printerJson(p, settings_.thresholds))
                            : statusLine(tx, p, settings_.thresholds, now));
        if (!json())
            for (const auto& [address, tags] : fleet::FleetRegistry(db_).pendingAddresses())
                env_.out(QStringLiteral("%1  %2  %3")
                             .arg(QStringLiteral("PENDING"), -13)
                             .arg(address, tx("Cli_FleetNoAnswerYet")));
    }

    int list() {
        printPrinters(fleet::FleetRegistry(db_).printers(settings_.thresholds));
        return Done;
    }

    std::unique_ptr<fleet::FleetMonitor> monitor(fleet::DatagramPort& socket) {
        return std::make_unique<fleet::FleetMonitor>(db_, env_.clock, env_.calendar, socket, settings_);
    }

    int status() {
        auto socket = port();
        if (!socket)
            return Failed;
        auto fleetMonitor = monitor(*socket);
        fleetMonitor->runRound(true);
        const fleet::FleetSnapshot snapshot = fleetMonitor->snapshot();
        printPrinters(snapshot.printers);
        if (snapshot.fault) {
            env_.err(snapshot.fault->message());
            return Failed;
        }
        return Done;
    }

    int watch() {
        auto socket = port();
        if (!socket)
            return Failed;
        auto fleetMonitor = monitor(*socket);
        bool first = true;
        std::optional<QString> lastFault;
        while (!(env_.stop && env_.stop())) {
            const quint32 started = env_.clock.tickCount();
            const QList<fleet::FleetChange> changes = fleetMonitor->runRound();
            const fleet::FleetSnapshot snapshot = fleetMonitor->snapshot();
            if (first)
                printPrinters(snapshot.printers);
            first = false;
            const QString at = snapshot.takenAt.toString(Qt::ISODate);
            for (const fleet::FleetChange& change : changes)
                env_.out(json() ? jsonLine({{QStringLiteral("at"), at},
                                            {QStringLiteral("serial"), change.serial},
                                            {QStringLiteral("address"), change.address},
                                            {QStringLiteral("change"), changeKey(change.kind)},
                                            {QStringLiteral("text"), change.text}})
                                : at + QStringLiteral("  ") + change.text);
            // A fault is told once, and again once it is mended and returns.
            const std::optional<QString> fault =
                snapshot.fault ? std::optional<QString>(snapshot.fault->message()) : std::nullopt;
            if (fault && fault != lastFault)
                env_.err(*fault);
            lastFault = fault;
            const quint32 intervalMs = quint32(settings_.intervalSeconds) * 1000;
            while (!(env_.stop && env_.stop()) && env_.clock.tickCount() - started < intervalMs)
                env_.clock.sleep(qMin<quint32>(200, intervalMs - (env_.clock.tickCount() - started)));
        }
        return 130;
    }

    static QString changeKey(fleet::FleetChange::Kind kind) {
        switch (kind) {
        case fleet::FleetChange::Kind::Joined:
            return QStringLiteral("joined");
        case fleet::FleetChange::Kind::Moved:
            return QStringLiteral("moved");
        case fleet::FleetChange::Kind::NotFamily:
            return QStringLiteral("not_family");
        case fleet::FleetChange::Kind::StateChanged:
            return QStringLiteral("state");
        case fleet::FleetChange::Kind::StoppedAnswering:
            return QStringLiteral("not_answering");
        case fleet::FleetChange::Kind::AnswersAgain:
            return QStringLiteral("answering");
        case fleet::FleetChange::Kind::AlertRaised:
            return QStringLiteral("alert");
        case fleet::FleetChange::Kind::AlertCleared:
            return QStringLiteral("all_clear");
        }
        return {};
    }

    int history(const QString& serial) {
        if (!fleet::FleetRegistry(db_).printer(serial)) {
            env_.err(tx("Cli_FleetNoPrinter").arg(serial, db_.file()));
            return NotFound;
        }
        fleet::FleetHistory history(db_);
        for (const fleet::StateEpisode& e : history.episodes(serial, since_)) {
            if (json()) {
                QJsonObject o = fleet::episodeJson(e);
                o[QStringLiteral("type")] = QStringLiteral("episode");
                env_.out(jsonLine(o));
            } else {
                env_.out(tx("Cli_FleetHistoryState")
                             .arg(e.start.toString(Qt::ISODate),
                                  e.end.isValid() ? e.end.toString(Qt::ISODate) : tx("Cli_FleetNow"))
                             .arg(e.state)
                             .arg(e.stateText));
            }
        }
        for (const fleet::SupplyReading& r : history.supplies(serial, since_)) {
            if (json()) {
                QJsonObject o = fleet::supplyJson(r);
                o[QStringLiteral("type")] = QStringLiteral("supply");
                env_.out(jsonLine(o));
            } else {
                env_.out(tx("Cli_FleetHistorySupply")
                             .arg(r.at.toString(Qt::ISODate), r.part,
                                  !r.present ? tx("Cli_FleetMissing")
                                  : r.level  ? QStringLiteral("%1 %").arg(*r.level)
                                             : tx("Cli_FleetPresent"))
                             .arg(r.health));
            }
        }
        for (const fleet::PageCountReading& r : history.pageCounts(serial, since_))
            env_.out(json() ? jsonLine({{QStringLiteral("type"), QStringLiteral("page_count")},
                                        {QStringLiteral("at"), fleet::timeJson(r.at)},
                                        {QStringLiteral("pages"), double(r.pages)}})
                            : tx("Cli_FleetHistoryPages").arg(r.at.toString(Qt::ISODate)).arg(r.pages));
        for (const fleet::Alert& a : history.alerts(serial, false, since_))
            printAlert(a, true);
        return Done;
    }

    void printAlert(const fleet::Alert& a, bool typed) {
        if (json()) {
            QJsonObject o = fleet::alertJson(a);
            if (typed)
                o[QStringLiteral("type")] = QStringLiteral("alert");
            env_.out(jsonLine(o));
            return;
        }
        env_.out(tx("Cli_FleetHistoryAlert")
                     .arg(a.raised.toString(Qt::ISODate), a.serial, a.detail,
                          a.open() ? tx("Cli_FleetAlertOpen")
                                   : tx("Cli_FleetAllClear").arg(a.cleared.toString(Qt::ISODate))));
    }

    int alerts() {
        for (const fleet::Alert& a :
             fleet::FleetHistory(db_).alerts({}, args_.has(QStringLiteral("--open")), since_))
            printAlert(a, false);
        return Done;
    }

    int remove(const QString& serial) {
        const auto removed = fleet::FleetRegistry(db_).remove(serial);
        if (const auto* fault = std::get_if<fleet::DatabaseFault>(&removed)) {
            env_.err(fault->message());
            return Failed;
        }
        if (!std::get<bool>(removed)) {
            env_.err(tx("Cli_FleetNoPrinter").arg(serial, db_.file()));
            return NotFound;
        }
        env_.out(tx("Cli_FleetRemoved").arg(serial));
        return Done;
    }

    // The printer's service routine through a session of its own: seconds, the printer idle.
    int pageCount(const QString& serial) {
        if (!fleet::FleetRegistry(db_).printer(serial)) {
            env_.err(tx("Cli_FleetNoPrinter").arg(serial, db_.file()));
            return NotFound;
        }
        const fleet::PageCountRead read =
            fleet::readAndStorePageCount(db_, env_.calendar, serial, env_.readPageCount);
        if (!read.pages) {
            env_.err(QStringLiteral("%1: %2").arg(serial, read.failure));
            return Failed;
        }
        const QDateTime at = fleet::FleetRegistry(db_).printer(serial)->pageCountAt;
        env_.out(json()
                     ? jsonLine({{QStringLiteral("serial"), serial},
                                 {QStringLiteral("page_count"), double(*read.pages)},
                                 {QStringLiteral("at"), fleet::timeJson(at)}})
                     : tx("Cli_FleetPageCount").arg(serial).arg(*read.pages).arg(at.toString(Qt::ISODate)));
        return Done;
    }

    const FleetArguments& args_;
    FleetEnvironment& env_;
    const FleetTexts& tx;
    fleet::FleetDatabase db_;
    fleet::FleetSettings settings_;
    fleet::SweepSettings sweep_;
    QDateTime since_;
};

} // namespace

bool isFleetCommand(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (valueOptions.contains(a)) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("-")))
            continue;
        return a == QLatin1String("fleet");
    }
    return false;
}

int runFleet(const QStringList& arguments, FleetEnvironment& environment) {
    const FleetTexts tx(languageOf(arguments, environment.language));
    const FleetArguments parsed = parse(arguments, tx);
    if (!parsed.error.isEmpty()) {
        environment.err(QStringLiteral("fleet: %1; %2").arg(parsed.error, tx("Cli_FleetUsage")));
        return Usage;
    }
    return FleetRun(parsed, environment, tx).run();
}

int runFleetOnThisMachine(const QStringList& arguments, Language language) {
    QtClock clock;
    fleet::SystemCalendar calendar;
    NetInterfacesLinux net;
    const FleetArguments parsed = parse(arguments, FleetTexts(language));
    const QString folder = chooseSettingsFolder(parsed.value(QStringLiteral("--settings-dir"))).folder;
    auto write = [](std::FILE* stream, const QString& line) {
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    };
    FleetEnvironment environment{
        clock,
        calendar,
        [&clock](const QString& local, QString& fault) { return fleet::openUdpPort(clock, local, fault); },
        [&net] {
            QStringList addresses;
            for (const NetAdapter& adapter : net.adapters())
                if (adapter.up && !adapter.loopback && !adapter.tunnel)
                    for (const Ipv4AddressAndMask& address : adapter.ipv4) {
                        IPADDR ip;
                        ip.value = qint32(address.address);
                        addresses << ip.ToString();
                    }
            return addresses;
        },
        settingsPathIn(folder) + QStringLiteral("fleet.db"),
        [&write](const QString& line) { write(stdout, line); },
        [&write](const QString& line) { write(stderr, line); },
        cancelSignalled,
        fleet::machinePageCountReader(clock, settingsPathIn(folder)),
        language,
    };
    return runFleet(arguments, environment);
}

} // namespace cli
