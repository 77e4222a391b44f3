/*
 * Each round copies the stored printers into a local list, polls the ones that are due and then
 * works the answers into that list, the history and the alerts within one transaction. Answers are
 * handled before silences, because a printer may answer at an address where another one was
 * expected, and alerts are judged last, on the updated values. Alerts are a comparison of what
 * should be alerting with what is already open, so only differences are stored and reported. The
 * finished snapshot replaces the shared one under a mutex and then goes out with the signal.
 */
#include "fleet/FleetMonitor.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace fleet {

// With an interval of 60 and a limit of 600, rounds 1 to 4 give 60, 120, 240 and 480; round 5
// doubles to 960 and is cut to 600. Zero silent rounds give one interval too.
int backoffSeconds(int silentRounds, const FleetSettings& settings) {
    const qint64 interval = qMax(1, settings.intervalSeconds);
    // A limit set below the interval is raised to it, so the pause is never shorter than one
    // interval.
    const qint64 limit = qMax<qint64>(interval, settings.backoffLimitSeconds);
    // In 64 bits the last doubling may pass the limit without overflowing; the result fits an int
    // again because the limit came from one.
    qint64 seconds = interval;
    for (int i = 1; i < silentRounds && seconds < limit; ++i)
        seconds *= 2;
    return int(qMin(seconds, limit));
}

namespace {

// Kind and subject identify a condition. The detail is only text, so a changed detail does not
// make a new alert.
struct AlertCondition {
    AlertKind kind;
    QString subject;
    QString detail;
};

// Has no serial in it, so keys may only be compared among the alerts of one printer, as
// evaluateAlerts does.
QString key(AlertKind kind, const QString& subject) {
    return alertKindKey(kind) + QLatin1Char('/') + subject;
}

// What of a fresh reading should be alerting now.
QList<AlertCondition> readingConditions(const Reading& reading, const Thresholds& thresholds) {
    QList<AlertCondition> conditions;
    // The state number is the subject, so going from one error state straight to another clears
    // the first alert and raises a second.
    if (reading.state && isErrorState(*reading.state))
        conditions.append({AlertKind::ErrorState, QString::number(*reading.state),
                           QStringLiteral("error state %1 %2").arg(*reading.state).arg(reading.stateText)});
    if (!reading.suppliesRead)
        return conditions;
    for (const CartridgeReading& cartridge : reading.cartridges) {
        const QString colour = colourText(cartridge.colour);
        if (!cartridge.ok())
            conditions.append(
                {AlertKind::CartridgeNotOk, colour,
                 cartridge.present
                     ? QStringLiteral("cartridge %1 health %2").arg(colour).arg(cartridge.health)
                     : QStringLiteral("cartridge %1 missing").arg(colour)});
        // A cartridge can have this alert and the one above together, since the kinds differ. The
        // comparison is strict: with a threshold of 10, a level of 10 is quiet and 9 alerts. A
        // level that was not read is skipped.
        if (cartridge.present && cartridge.level && *cartridge.level < thresholds.lowLevelPercent)
            conditions.append({AlertKind::LowLevel, colour,
                               QStringLiteral("cartridge %1 at %2 %").arg(colour).arg(*cartridge.level)});
    }
    for (const PrintheadReading& head : reading.printheads)
        if (!head.ok())
            conditions.append({AlertKind::PrintheadNotOk, head.name,
                               head.present
                                   ? QStringLiteral("printhead %1 health %2").arg(head.name).arg(head.health)
                                   : QStringLiteral("printhead %1 missing").arg(head.name)});
    return conditions;
}

FleetChange change(FleetChange::Kind kind, const FleetPrinter& printer, const QString& text) {
    FleetChange c;
    c.kind = kind;
    c.serial = printer.serial;
    c.address = printer.address;
    c.text = text;
    return c;
}

} // namespace

// Members are initialised in the order the class declares them, and poll_ stands before settings_.
// That order matters: settings.poll is copied before settings is moved from.
FleetMonitor::FleetMonitor(FleetDatabase& database, Clock& clock, Calendar& calendar, DatagramPort& port,
                           FleetSettings settings, QObject* parent)
    : QObject(parent), db_(database), clock_(clock), calendar_(calendar), registry_(database),
      history_(database), poll_(clock, port, settings.poll), settings_(std::move(settings)) {
    // Queued connections can only carry argument types that Qt's meta-type system knows.
    qRegisterMetaType<fleet::FleetSnapshot>();
    qRegisterMetaType<QList<fleet::FleetChange>>();
    // Before the first round the snapshot already shows the stored values and open alerts, with
    // takenAt still null. No lock is needed while the object is under construction.
    snapshot_.printers = registry_.printers(settings_.thresholds);
    snapshot_.openAlerts = history_.alerts({}, true);
}

FleetSnapshot FleetMonitor::snapshot() const {
    std::lock_guard<std::mutex> guard(snapshotMutex_);
    return snapshot_;
}

// Raises conditions that have no open alert and clears open alerts whose condition is gone. When a
// write fails it returns the changes made so far; the caller learns of the failure from
// db_.hasFault().
QList<FleetChange> FleetMonitor::evaluateAlerts(const FleetPrinter& printer, bool answered,
                                                const QList<Alert>& openAlerts, const QDateTime& now) {
    QList<FleetChange> changes;
    QHash<QString, Alert> open;
    for (const Alert& alert : openAlerts)
        open.insert(key(alert.kind, alert.subject), alert);

    QList<AlertCondition> conditions;
    // A silent printer's last values are not news: its supply and state alerts stay as they are
    // until it answers again.
    if (answered && printer.last)
        conditions = readingConditions(*printer.last, settings_.thresholds);
    // Strictly longer than the setting: with 30 minutes, 1800 seconds of silence do not alert and
    // 1801 do.
    const bool silentTooLong =
        printer.notAnsweringSince.isValid() &&
        printer.notAnsweringSince.secsTo(now) > qint64(settings_.notAnsweringAlertMinutes) * 60;
    if (silentTooLong)
        conditions.append(
            {AlertKind::NotAnswering, QString(),
             QStringLiteral("not answering since %1").arg(printer.notAnsweringSince.toString(Qt::ISODate))});

    QSet<QString> wanted;
    for (const AlertCondition& condition : conditions) {
        const QString k = key(condition.kind, condition.subject);
        wanted.insert(k);
        // An open alert keeps its first detail and raise time: a cartridge falling from 9 to 5
        // percent is not reported again.
        if (open.contains(k))
            continue;
        Alert alert;
        alert.serial = printer.serial;
        alert.kind = condition.kind;
        alert.subject = condition.subject;
        alert.detail = condition.detail;
        alert.raised = now;
        // The change is added only once the alert is stored, because it carries the id that
        // storing returned.
        const std::optional<qint64> id = history_.raiseAlert(alert);
        if (!id)
            return changes;
        alert.id = *id;
        FleetChange c = change(FleetChange::Kind::AlertRaised, printer, condition.detail);
        c.alert = alert;
        changes.append(c);
    }
    for (const Alert& alert : std::as_const(open)) {
        const QString k = key(alert.kind, alert.subject);
        if (wanted.contains(k))
            continue;
        // Silence can be judged in every round, from the clock alone. The other kinds need a fresh
        // reading, so without an answer they stay open even though their condition is not in the
        // wanted set.
        const bool evaluated = alert.kind == AlertKind::NotAnswering || answered;
        if (!evaluated)
            continue;
        if (!history_.clearAlert(alert.id, now))
            return changes;
        FleetChange c =
            change(FleetChange::Kind::AlertCleared, printer, QStringLiteral("all clear: ") + alert.detail);
        c.alert = alert;
        c.alert.cleared = now;
        changes.append(c);
    }
    return changes;
}

// Handles the changes in memory and in the database side by side, so that a failed write still
// leaves values to show.
QList<FleetChange> FleetMonitor::runRound(bool everyone) {
    // Two times are used: this one decides who is due and dates a silence, the one taken after the
    // poll dates answers and alerts.
    const QDateTime started = calendar_.nowUtc();
    QList<FleetPrinter> printers = registry_.printers(settings_.thresholds);
    // Holds positions rather than pointers, because printers grows when a new serial joins and its
    // elements may then move.
    QHash<QString, qsizetype> bySerial;
    QSet<QString> knownAddresses;
    for (qsizetype i = 0; i < printers.size(); ++i) {
        bySerial.insert(printers[i].serial, i);
        knownAddresses.insert(printers[i].address);
    }

    QList<PollTarget> targets;
    QList<qsizetype> targetPrinter; // index into printers, -1 for a pending address
    for (qsizetype i = 0; i < printers.size(); ++i) {
        const FleetPrinter& p = printers[i];
        // An invalid time means due in every round; an answer puts the printer back to that.
        if (everyone || !p.nextAskAt.isValid() || p.nextAskAt <= started) {
            targets.append({p.address, p.serial});
            targetPrinter.append(i);
        }
    }
    const QList<QPair<QString, Tags>> pending = registry_.pendingAddresses();
    for (const auto& [address, tags] : pending) {
        // An address that belongs to a known printer is left to that printer's own schedule, even
        // while it is backing off, and so is not asked twice in a round.
        if (knownAddresses.contains(address))
            continue;
        targets.append({address, QString()});
        targetPrinter.append(-1);
    }

    // The waiting on the network is over before the transaction opens. Answers come back in target
    // order, so one index serves targets, targetPrinter and answers.
    const RoundOutcome outcome = poll_.round(targets);
    const QDateTime now = calendar_.nowUtc();

    QList<FleetChange> changes;
    QSet<qsizetype> answeredPrinters;
    QSet<qsizetype> touched;
    // Returning false gives up the storing. The lists captured by reference keep what was already
    // changed in them.
    std::optional<DatabaseFault> fault = db_.transaction([&] {
        // Answers first: a printer found at another address counts as answered wherever it was.
        for (qsizetype t = 0; t < targets.size(); ++t) {
            const PollAnswer& answer = outcome.answers[t];
            // Only a pending address is dropped here. A foreign answer at a known printer's
            // address falls through, and the second loop counts that printer as silent.
            if (answer.kind == PollAnswer::Kind::Foreign && targetPrinter[t] < 0) {
                FleetPrinter foreign;
                foreign.address = answer.address;
                changes.append(change(
                    FleetChange::Kind::NotFamily, foreign,
                    QStringLiteral("%1 answers but is not a printer of the family").arg(answer.address)));
                // A true result is the failure here, the reverse of noteReading and noteSilent
                // below.
                if (registry_.removePending(answer.address))
                    return false;
                continue;
            }
            if (answer.kind != PollAnswer::Kind::Answered || answer.reading.serial.isEmpty())
                continue;
            // The serial in the answer decides whose reading this is, not the printer that was
            // asked. If B answers at A's address, B is updated and A is treated as silent unless
            // it answers elsewhere.
            const QString serial = answer.reading.serial;
            const auto joined = registry_.join(serial, answer.address, now,
                                               targetPrinter[t] < 0 ? JoinSource::Manual : JoinSource::Scan);
            if (std::holds_alternative<DatabaseFault>(joined))
                return false;
            qsizetype index = bySerial.value(serial, -1);
            if (index < 0) {
                FleetPrinter added;
                added.serial = serial;
                added.address = answer.address;
                added.firstSeen = now;
                // The stored record, if there is one, replaces the bare one built above, so its
                // other fields are kept when storeLastKnown writes the printer back.
                if (const auto stored = registry_.printer(serial))
                    added = *stored;
                printers.append(added);
                index = printers.size() - 1;
                bySerial.insert(serial, index);
                changes.append(change(FleetChange::Kind::Joined, added,
                                      QStringLiteral("%1 joined at %2").arg(serial, answer.address)));
            } else if (std::get<JoinResult>(joined) == JoinResult::Moved) {
                // The text needs the old address, so this must come before p.address is
                // overwritten.
                changes.append(change(FleetChange::Kind::Moved, printers[index],
                                      QStringLiteral("%1 moved from %2 to %3")
                                          .arg(serial, printers[index].address, answer.address)));
            }
            FleetPrinter& p = printers[index];
            // A copy, because p.last is replaced below while the history and the state comparison
            // need the old reading.
            const std::optional<Reading> previous = p.last;
            if (!history_.noteReading(serial, previous, answer.reading, now))
                return false;
            // A first reading, or one without a state, is not reported as a change.
            if (previous && previous->state != answer.reading.state && answer.reading.state)
                changes.append(change(FleetChange::Kind::StateChanged, p,
                                      QStringLiteral("%1 state %2 %3")
                                          .arg(serial)
                                          .arg(*answer.reading.state)
                                          .arg(answer.reading.stateText)));
            // Must be tested before notAnsweringSince is reset below, or the return would go
            // unreported.
            if (p.notAnsweringSince.isValid())
                changes.append(change(FleetChange::Kind::AnswersAgain, p,
                                      QStringLiteral("%1 answers again at %2").arg(serial, answer.address)));
            p.address = answer.address;
            p.last = answer.reading;
            p.readAt = now;
            p.lastSeen = now;
            p.reachable = true;
            p.notAnsweringSince = QDateTime();
            p.silentRounds = 0;
            p.nextAskAt = QDateTime();
            answeredPrinters.insert(index);
            touched.insert(index);
        }
        // Then the printers asked that did not answer (or where another printer answered).
        for (qsizetype t = 0; t < targets.size(); ++t) {
            const qsizetype index = targetPrinter[t];
            if (index < 0 || answeredPrinters.contains(index))
                continue;
            FleetPrinter& p = printers[index];
            // The start of a silence is set and reported once; later silent rounds only lengthen
            // the pause.
            if (!p.notAnsweringSince.isValid()) {
                p.notAnsweringSince = started;
                if (!history_.noteSilent(p.serial, started))
                    return false;
                changes.append(change(FleetChange::Kind::StoppedAnswering, p,
                                      QStringLiteral("%1 at %2 does not answer").arg(p.serial, p.address)));
            }
            p.reachable = false;
            // Counted up before the pause is worked out, so the first silent round passes 1 and
            // waits one interval. With 60 and 600 seconds, the third is followed by a question 240
            // seconds after this round's start.
            ++p.silentRounds;
            p.nextAskAt = started.addSecs(backoffSeconds(p.silentRounds, settings_));
            touched.insert(index);
        }
        QList<FleetPrinter> changed;
        for (qsizetype index : std::as_const(touched))
            changed.append(printers[index]);
        if (registry_.storeLastKnown(changed))
            return false;
        // One query for the open alerts of the whole fleet, grouped by serial, instead of one per
        // printer.
        QHash<QString, QList<Alert>> openBySerial;
        for (const Alert& alert : history_.alerts({}, true))
            openBySerial[alert.serial].append(alert);
        // Covers printers that were not asked as well, since a silence can pass the alert limit
        // between two questions.
        for (qsizetype i = 0; i < printers.size(); ++i) {
            changes += evaluateAlerts(printers[i], answeredPrinters.contains(i),
                                      openBySerial.value(printers[i].serial), now);
            if (db_.hasFault())
                return false;
        }
        return true;
    });

    FleetSnapshot next;
    next.takenAt = now;
    next.lastRound = outcome.stats;
    next.fault = fault;
    if (fault) {
        // The round's values are still shown; only storing them failed.
        std::stable_sort(printers.begin(), printers.end(), [&](const FleetPrinter& a, const FleetPrinter& b) {
            return worseFirst(a, b, settings_.thresholds);
        });
        next.printers = printers;
        // Alerts evaluated in a failed round may not be stored, so the previous list stays.
        // snapshot() takes the mutex itself, which is not recursive, so this call must stay
        // outside the locked block below.
        next.openAlerts = snapshot().openAlerts;
    } else {
        next.printers = registry_.printers(settings_.thresholds);
        next.openAlerts = history_.alerts({}, true);
    }
    {
        std::lock_guard<std::mutex> guard(snapshotMutex_);
        next.rounds = snapshot_.rounds + 1;
        snapshot_ = next;
    }
    // Emitted after the lock is released: a directly connected receiver that calls snapshot()
    // would otherwise deadlock.
    emit roundFinished(next, changes);
    return changes;
}

} // namespace fleet
