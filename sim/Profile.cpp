/*
 * Turns text into changes on a simulated printer, either from a profile of "key = value" lines or
 * from one-line control commands. Two lookup tables, each built on first use, map a name to a
 * usage text and a callable that parses its argument and acts on the PrinterModel. Profile loading
 * runs from file to text to line and ends in applySetting, and the "set" command ends there too,
 * so both share the same keys and checks. Failures come back as text that is extended on the way
 * up: the setting gives the reason, then the line number and the path are put in front.
 */
#include "sim/Profile.h"

#include <QFile>

#include <functional>
#include <map>

namespace sim {

namespace {

// Accepts four spellings for each side, ignoring case and surrounding spaces. Anything else, an
// empty string included, gives nullopt, so callers must test for presence separately from the
// value: a recognised "off" is a present false.
std::optional<bool> toFlag(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("on") || t == QLatin1String("1") || t == QLatin1String("true") ||
        t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("off") || t == QLatin1String("0") || t == QLatin1String("false") ||
        t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// Both bounds are inclusive. Text that is not wholly a decimal number gives nullopt, the same
// result as a number out of range.
std::optional<int> toInt(const QString& text, int low, int high) {
    bool ok = false;
    // Parsing in 64 bits lets the range check see values an int could not hold. For example
    // 5000000000 parses, then fails against high, and the cast at the end never narrows a value
    // outside low to high.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// The position in the list is cast straight to the enumerator, so this order has to match the
// numeric values of Ink: "c" becomes "C", is found at index 1 and yields the ink with value 1.
std::optional<Ink> toInk(const QString& text) {
    static const QStringList names{QStringLiteral("K"), QStringLiteral("C"), QStringLiteral("M"),
                                   QStringLiteral("Y")};
    const qsizetype i = names.indexOf(text.trimmed().toUpper());
    return i < 0 ? std::nullopt : std::optional<Ink>(static_cast<Ink>(i));
}

std::optional<Printhead> toHead(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("KY"))
        return Printhead::KY;
    if (t == QLatin1String("MC"))
        return Printhead::MC;
    return std::nullopt;
}

// Admits the ASCII range from space to tilde except the semicolon. An empty string passes, so a
// text setting can be cleared.
bool isPrintableText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E || c == QLatin1Char(';'))
            return false;
    return true;
}

using Setter = std::function<bool(PrinterModel&, const QString&)>;

// One row of the settings table. The form is a bare pointer kept for the life of the table, so it
// must point to a string literal or other static storage. The setter returns false when it rejects
// the value.
struct Setting {
    const char* form;
    Setter set;
};

// This and the factories below build a setter from a pointer to member, so one parser serves many
// fields. The pointer is captured by value because the returned function outlives this call. A
// rejected value leaves the field as it was.
Setter textSetter(QString PrinterModel::*member) {
    return [member](PrinterModel& m, const QString& v) {
        if (!isPrintableText(v))
            return false;
        m.*member = v;
        return true;
    };
}

// The limits are captured along with the member, which lets each table row state its own range.
// The field is written only after the range check has passed.
Setter intSetter(int PrinterModel::*member, int low, int high) {
    return [=](PrinterModel& m, const QString& v) {
        const auto n = toInt(v, low, high);
        if (n)
            m.*member = *n;
        return n.has_value();
    };
}

// Uses the full 32-bit range as limits, so negative numbers are accepted and only values that
// would not fit are refused.
Setter int32Setter(qint32 PrinterModel::*member) {
    return [=](PrinterModel& m, const QString& v) {
        const auto n = toInt(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        if (n)
            m.*member = *n;
        return n.has_value();
    };
}

Setter flagSetter(bool PrinterModel::*member) {
    return [=](PrinterModel& m, const QString& v) {
        const auto f = toFlag(v);
        if (f)
            m.*member = *f;
        return f.has_value();
    };
}

// Reaches one level deeper than the other factories, into the timings inside the model. The upper
// limit is one day in milliseconds, 86400000, which still fits an int; zero is allowed.
Setter timingSetter(int Timings::*member) {
    return [=](PrinterModel& m, const QString& v) {
        const auto n = toInt(v, 0, 24 * 3600 * 1000);
        if (n)
            m.timings.*member = *n;
        return n.has_value();
    };
}

// The table is filled once, on the first call, and then shared read-only. Keys are stored in the
// exact case used for lookup, and the sorted map also fixes the order in which settingKeys lists
// them.
const std::map<QString, Setting>& settings() {
    static const std::map<QString, Setting> table = [] {
        std::map<QString, Setting> t;
        t[QStringLiteral("manufacturer")] = {"TEXT", textSetter(&PrinterModel::manufacturer)};
        t[QStringLiteral("model")] = {"TEXT", textSetter(&PrinterModel::model)};
        t[QStringLiteral("description")] = {"TEXT", textSetter(&PrinterModel::description)};
        t[QStringLiteral("serial")] = {"TEXT", textSetter(&PrinterModel::serialNumber)};
        // Unlike the plain text settings this one skips isPrintableText, so semicolons can be part
        // of the string. An empty value drops the override instead of storing an empty one, and
        // there is no value that it rejects.
        t[QStringLiteral("device-id")] = {"TEXT (the whole string; empty: built from the model)",
                                          [](PrinterModel& m, const QString& v) {
                                              if (v.isEmpty())
                                                  m.deviceIdOverride.reset();
                                              else
                                                  m.deviceIdOverride = v.toLatin1();
                                              return true;
                                          }};
        t[QStringLiteral("firmware")] = {"TEXT", textSetter(&PrinterModel::firmwareRevision)};
        // The model does the parsing here, and its result decides whether the value counts as
        // accepted.
        t[QStringLiteral("flow-revision")] = {
            "LLmajor.minor, e.g. MR1.1",
            [](PrinterModel& m, const QString& v) { return m.setFlowRevision(v); }};
        t[QStringLiteral("source-revision")] = {"NUMBER", int32Setter(&PrinterModel::sourceRevision)};
        t[QStringLiteral("ip")] = {"IPV4 (0.0.0.0: no LAN)", textSetter(&PrinterModel::ipAddress)};
        t[QStringLiteral("mask")] = {"IPV4", textSetter(&PrinterModel::subnetMask)};
        t[QStringLiteral("mac")] = {"TEXT", textSetter(&PrinterModel::macAddress)};
        t[QStringLiteral("left-margin")] = {"TENTHS", intSetter(&PrinterModel::leftMargin, -2047, 2047)};
        t[QStringLiteral("top-margin")] = {"TENTHS", intSetter(&PrinterModel::topMargin, -2047, 2047)};
        t[QStringLiteral("pps")] = {"0-3 (3 automatic)", intSetter(&PrinterModel::pps, 0, 3)};
        t[QStringLiteral("skew-check")] = {"on|off", flagSetter(&PrinterModel::skewCheck)};
        t[QStringLiteral("skew-tolerance")] = {"TENTHS 0-50", intSetter(&PrinterModel::skewTolerance, 0, 50)};
        t[QStringLiteral("preload")] = {"on|off", flagSetter(&PrinterModel::autoPreload)};
        t[QStringLiteral("slow-edge")] = {"on|off", flagSetter(&PrinterModel::slowEdgeDetection)};
        t[QStringLiteral("page-count")] = {"NUMBER", int32Setter(&PrinterModel::pageCount)};
        t[QStringLiteral("rear-sheet-feeder")] = {"on|off", flagSetter(&PrinterModel::rearSheetFeeder)};
        // Exactly four comma-separated numbers from 0 to 4095 are needed. Empty parts are kept by
        // the split, so "1,2,,4" has four parts but fails on the third, while "1, 2, 3, 4" works
        // because toInt trims each part.
        t[QStringLiteral("cleaning")] = {"I0,I1,I2,I3", [](PrinterModel& m, const QString& v) {
                                             const QStringList parts = v.split(QLatin1Char(','));
                                             if (parts.size() != 4)
                                                 return false;
                                             // Values are gathered in a local array and copied to
                                             // the model only when all four are good, so a bad
                                             // last number cannot leave the intensities half
                                             // changed.
                                             std::array<int, 4> values{};
                                             for (int i = 0; i < 4; ++i) {
                                                 const auto n = toInt(parts[i], 0, 0xFFF);
                                                 if (!n)
                                                     return false;
                                                 values[i] = *n;
                                             }
                                             m.cleaningIntensities = values;
                                             return true;
                                         }};
        // Writes the current result and the next one together, so the chosen number is already in
        // place before a run and is also the one held ready for it. The second alignment below
        // works the same way.
        t[QStringLiteral("alignment1-result")] = {"NUMBER (now and after the next run)",
                                                  [](PrinterModel& m, const QString& v) {
                                                      const auto n = toInt(v, INT_MIN, INT_MAX);
                                                      if (n)
                                                          m.alignment1Result = m.nextAlignment1Result = *n;
                                                      return n.has_value();
                                                  }};
        t[QStringLiteral("alignment2-result")] = {"NUMBER (now and after the next run)",
                                                  [](PrinterModel& m, const QString& v) {
                                                      const auto n = toInt(v, INT_MIN, INT_MAX);
                                                      if (n)
                                                          m.alignment2Result = m.nextAlignment2Result = *n;
                                                      return n.has_value();
                                                  }};
        t[QStringLiteral("sheets")] = {"NUMBER of sheets in the front tray",
                                       [](PrinterModel& m, const QString& v) {
                                           const auto n = toInt(v, 0, 1000);
                                           if (!n)
                                               return false;
                                           // The number is checked before this point, so a bad
                                           // value leaves the tray alone. Removing the paper first
                                           // makes the value stand for the whole tray and not for
                                           // sheets added on top.
                                           m.removePaper();
                                           m.loadPaper(*n);
                                           return true;
                                       }};
        // A number forces the reported state until "auto" clears it again. The word is matched in
        // lower case only, so "AUTO" goes on to toInt and is rejected.
        t[QStringLiteral("state")] = {"CODE 0-255 (reported whatever happens) | auto",
                                      [](PrinterModel& m, const QString& v) {
                                          if (v.trimmed() == QLatin1String("auto")) {
                                              m.forcedState.reset();
                                              return true;
                                          }
                                          const auto n = toInt(v, 0, 255);
                                          if (n)
                                              m.forcedState = *n;
                                          return n.has_value();
                                      }};
        // Calls the model's power methods instead of writing a field. Three outcomes are possible:
        // on, off, or an unrecognised word that calls neither and is reported as a failure.
        t[QStringLiteral("power")] = {"on|off", [](PrinterModel& m, const QString& v) {
                                          const auto f = toFlag(v);
                                          if (f && *f)
                                              m.powerOn();
                                          else if (f)
                                              m.powerOff();
                                          return f.has_value();
                                      }};
        // Adds one group of rows per ink, with keys such as "ink.K" and "ink.K.present".
        for (const char* ink : {"K", "C", "M", "Y"}) {
            // The result is dereferenced without a check, so the names in the loop must be ones
            // toInk knows. The setters capture this value by copy because they are called long
            // after the loop has ended.
            const Ink which = *toInk(QString::fromLatin1(ink));
            const QString base = QStringLiteral("ink.") + QString::fromLatin1(ink);
            t[base] = {"LEVEL 0-255 (percent)", [which](PrinterModel& m, const QString& v) {
                           const auto n = toInt(v, 0, 255);
                           if (n)
                               m.cartridge(which).level = *n;
                           return n.has_value();
                       }};
            // Builds an on/off setter for one field of this ink's cartridge. The cartridge is
            // looked up in the model at call time, since the table is shared and not tied to one
            // printer.
            auto flag = [which](bool Cartridge::*member) {
                return [which, member](PrinterModel& m, const QString& v) {
                    const auto f = toFlag(v);
                    if (f)
                        m.cartridge(which).*member = *f;
                    return f.has_value();
                };
            };
            t[base + QStringLiteral(".present")] = {"on|off", flag(&Cartridge::present)};
            t[base + QStringLiteral(".refilled")] = {"on|off", flag(&Cartridge::refilled)};
            t[base + QStringLiteral(".expired")] = {"on|off", flag(&Cartridge::expired)};
            t[base + QStringLiteral(".wrong-ink")] = {"on|off", flag(&Cartridge::wrongInk)};
            t[base + QStringLiteral(".health")] = {"0-3", [which](PrinterModel& m, const QString& v) {
                                                       const auto n = toInt(v, 0, 3);
                                                       if (n)
                                                           m.cartridge(which).health = *n;
                                                       return n.has_value();
                                                   }};
        }
        // Same scheme as the inks, with the same precondition: each name here must be one that
        // toHead recognises.
        for (const char* head : {"KY", "MC"}) {
            const Printhead which = *toHead(QString::fromLatin1(head));
            const QString base = QStringLiteral("printhead.") + QString::fromLatin1(head);
            t[base + QStringLiteral(".present")] = {"on|off", [which](PrinterModel& m, const QString& v) {
                                                        const auto f = toFlag(v);
                                                        if (f)
                                                            m.printhead(which).present = *f;
                                                        return f.has_value();
                                                    }};
            t[base + QStringLiteral(".health")] = {"0-3", [which](PrinterModel& m, const QString& v) {
                                                       const auto n = toInt(v, 0, 3);
                                                       if (n)
                                                           m.printhead(which).health = *n;
                                                       return n.has_value();
                                                   }};
        }
        // One factory for both kinds of reply fault. It is generic so that the type of the member
        // pointer is known when it is instantiated.
        auto fault = [](auto member, bool isFlag) -> Setter {
            return [member, isFlag](PrinterModel& m, const QString& v) {
                // The choice is made at compile time from the member's type: a bool field is
                // parsed as a flag, other fields as a number. An ordinary if would not do, because
                // both branches would have to compile for both field types.
                if constexpr (std::is_same_v<decltype(member), bool ReplyFaults::*>) {
                    const auto f = toFlag(v);
                    if (f)
                        m.replyFaults.*member = *f;
                    return f.has_value();
                } else {
                    (void)isFlag;
                    // Delays are held between 0 and 600000 milliseconds, which is ten minutes.
                    const auto n = toInt(v, 0, 600000);
                    if (n)
                        m.replyFaults.*member = *n;
                    return n.has_value();
                }
            };
        };
        t[QStringLiteral("fault.delay")] = {"MS before a reply", fault(&ReplyFaults::delayMs, false)};
        t[QStringLiteral("fault.split")] = {"MS between the two halves of a reply",
                                            fault(&ReplyFaults::splitMs, false)};
        t[QStringLiteral("fault.missing")] = {"on|off (queries unanswered)",
                                              fault(&ReplyFaults::missing, true)};
        t[QStringLiteral("fault.no-semicolon")] = {"on|off", fault(&ReplyFaults::noTerminator, true)};
        t[QStringLiteral("fault.oversize")] = {"on|off (replies beyond 256 bytes)",
                                               fault(&ReplyFaults::oversize, true)};
        t[QStringLiteral("fault.keep-open")] = {"on|off (TCP stays open after a reply)",
                                                fault(&ReplyFaults::keepConnectionOpen, true)};
        t[QStringLiteral("fault.trickle")] = {"MS between the bytes of a reply",
                                              fault(&ReplyFaults::trickleMs, false)};
        t[QStringLiteral("fault.reset-mid-reply")] = {"on|off (TCP reset after half a reply)",
                                                      fault(&ReplyFaults::resetMidReply, true)};
        t[QStringLiteral("time.report-page")] = {"MS", timingSetter(&Timings::reportPage)};
        t[QStringLiteral("time.alignment-page")] = {"MS", timingSetter(&Timings::alignmentPage)};
        t[QStringLiteral("time.job-page")] = {"MS", timingSetter(&Timings::jobPage)};
        t[QStringLiteral("time.canceling")] = {"MS", timingSetter(&Timings::canceling)};
        t[QStringLiteral("time.auto-cleaning")] = {"MS", timingSetter(&Timings::autoCleaning)};
        t[QStringLiteral("time.strong-cleaning")] = {"MS", timingSetter(&Timings::strongCleaning)};
        t[QStringLiteral("time.initializing")] = {"MS", timingSetter(&Timings::initializing)};
        t[QStringLiteral("time.preload")] = {"MS", timingSetter(&Timings::preload)};
        return t;
    }();
    return table;
}

} // namespace

// Looks up the key and runs its setter. Both strings are trimmed, but the key keeps its case, so
// "ink.k" is unknown while "ink.K" is found. On failure the error pointer is written through and
// must not be null; on success it is untouched.
bool applySetting(PrinterModel& model, const QString& key, const QString& value, QString* error) {
    const auto it = settings().find(key.trimmed());
    if (it == settings().end()) {
        *error = QStringLiteral("unknown setting \"%1\"").arg(key.trimmed());
        return false;
    }
    // A refused value is reported with the expected form. With key "pps" and value "7", the limit
    // of 3 fails and the message reads: "7" is no value for pps (0-3 (3 automatic)).
    if (!it->second.set(model, value.trimmed())) {
        *error = QStringLiteral("\"%1\" is no value for %2 (%3)")
                     .arg(value.trimmed(), key.trimmed(), QString::fromLatin1(it->second.form));
        return false;
    }
    return true;
}

// Applies lines from top to bottom and stops at the first bad one. Lines before it stay applied,
// so a failed load can leave the model partly changed. When a plain field is set twice, the later
// line wins.
bool loadProfileText(PrinterModel& model, const QString& text, QString* error) {
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // A hash sign starts a comment only at the beginning of a line. In "pps = 3 # auto" the
        // value would be "3 # auto", which is refused.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The split is at the first equals sign, so further ones belong to the value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The reason is kept apart from the caller's error so the line number can be put in front
        // of it. Counting starts at 1 and includes blank and comment lines, which makes the number
        // match an editor's.
        QString reason;
        if (equals < 0)
            reason = QStringLiteral("expected \"key = value\"");
        else if (applySetting(model, line.left(equals), line.mid(equals + 1), &reason))
            continue;
        *error = QStringLiteral("line %1: %2").arg(i + 1).arg(reason);
        return false;
    }
    return true;
}

// Puts the path in front of whichever error occurs, from opening the file or from one of its
// lines. As with loadProfileText, settings ahead of a bad line remain in the model.
bool loadProfileFile(PrinterModel& model, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    // These three bytes are the UTF-8 byte order mark, removed so that the first line begins with
    // its own text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString reason;
    if (!loadProfileText(model, QString::fromUtf8(bytes), &reason)) {
        *error = QStringLiteral("%1: %2").arg(path, reason);
        return false;
    }
    return true;
}

// Renders each row in the same "key = value" shape a profile uses, with the form in place of the
// value, sorted by key.
QStringList settingKeys() {
    QStringList out;
    for (const auto& [key, setting] : settings())
        out << QStringLiteral("%1 = %2").arg(key, QString::fromLatin1(setting.form));
    return out;
}

namespace {

// One row of the command table. The function receives the words after the command name and returns
// the reply; its own failures are replies that begin with "error: ".
struct Action {
    const char* usage;
    std::function<QString(VirtualPrinter&, const QStringList&)> run;
};

// The common reply of the commands that change the printer. It is built after the change, so it
// reports the state that resulted.
QString stateLine(PrinterModel& m) {
    return QStringLiteral("state %1, sheets %2, pages %3")
        .arg(m.machineState())
        .arg(m.sheetsInTray())
        .arg(m.pageCount);
}

// Built once like the settings table. Each entry checks its own arguments before it touches the
// printer, so a usage error changes nothing.
const std::map<QString, Action>& actions() {
    static const std::map<QString, Action> table = [] {
        std::map<QString, Action> t;
        // Wraps a model method without parameters as a command. Words after such a command are
        // ignored.
        auto simple = [](void (PrinterModel::*member)()) {
            return [member](VirtualPrinter& p, const QStringList&) {
                (p.model().*member)();
                return stateLine(p.model());
            };
        };
        // Without an argument one sheet is loaded. Zero lies outside the accepted 1 to 1000, so it
        // can double as the mark for a bad number: "abc" and "2000" both become 0 and give the
        // usage error.
        t[QStringLiteral("load-paper")] = {"[SHEETS]", [](VirtualPrinter& p, const QStringList& args) {
                                               const auto n =
                                                   args.isEmpty() ? 1 : toInt(args[0], 1, 1000).value_or(0);
                                               if (n == 0)
                                                   return QStringLiteral("error: load-paper [SHEETS 1-1000]");
                                               p.model().loadPaper(n);
                                               return stateLine(p.model());
                                           }};
        t[QStringLiteral("remove-paper")] = {"", simple(&PrinterModel::removePaper)};
        t[QStringLiteral("cancel")] = {"(the cancel button)", simple(&PrinterModel::pressCancel)};
        t[QStringLiteral("open-cover")] = {"", simple(&PrinterModel::openCover)};
        t[QStringLiteral("close-cover")] = {"", simple(&PrinterModel::closeCover)};
        t[QStringLiteral("jam")] = {"", simple(&PrinterModel::jam)};
        t[QStringLiteral("clear-jam")] = {"", simple(&PrinterModel::clearJam)};
        t[QStringLiteral("out-of-media")] = {"(the tray empties during a print)",
                                             simple(&PrinterModel::runOutOfMedia)};
        t[QStringLiteral("take-printout")] = {"", simple(&PrinterModel::takePrintout)};
        t[QStringLiteral("power-off")] = {"", simple(&PrinterModel::powerOff)};
        t[QStringLiteral("power-on")] = {"", simple(&PrinterModel::powerOn)};
        t[QStringLiteral("no-grip")] = {"on|off", [](VirtualPrinter& p, const QStringList& args) {
                                            // A wrong number of arguments is folded into the same
                                            // empty result as an unknown word, so one test covers
                                            // both. The commands below that take a single name
                                            // follow this pattern.
                                            const auto f = args.size() == 1 ? toFlag(args[0]) : std::nullopt;
                                            // Tests whether a value is present, not what it is, so
                                            // "off" gets past this line.
                                            if (!f)
                                                return QStringLiteral("error: no-grip on|off");
                                            p.model().setNoGrip(*f);
                                            return stateLine(p.model());
                                        }};
        t[QStringLiteral("skew-error")] = {"on|off", [](VirtualPrinter& p, const QStringList& args) {
                                               const auto f =
                                                   args.size() == 1 ? toFlag(args[0]) : std::nullopt;
                                               if (!f)
                                                   return QStringLiteral("error: skew-error on|off");
                                               p.model().setSkewError(*f);
                                               return stateLine(p.model());
                                           }};
        t[QStringLiteral("remove-cartridge")] = {
            "K|C|M|Y", [](VirtualPrinter& p, const QStringList& args) {
                const auto ink = args.size() == 1 ? toInk(args[0]) : std::nullopt;
                if (!ink)
                    return QStringLiteral("error: remove-cartridge K|C|M|Y");
                // Only the presence changes. Level and the other fields keep their values, in
                // contrast to inserting a cartridge, which starts from a new one.
                p.model().cartridge(*ink).present = false;
                return stateLine(p.model());
            }};
        t[QStringLiteral("insert-cartridge")] = {
            "K|C|M|Y", [](VirtualPrinter& p, const QStringList& args) {
                const auto ink = args.size() == 1 ? toInk(args[0]) : std::nullopt;
                if (!ink)
                    return QStringLiteral("error: insert-cartridge K|C|M|Y");
                // Assigning a fresh Cartridge first clears what was set on the old one, such as
                // the refilled or expired flags. It has to come before the next two lines, or it
                // would undo them.
                p.model().cartridge(*ink) = Cartridge{};
                // The type follows from the ink's numeric value: K is 0 and gets 0x31, C gets
                // 0x32, M 0x33 and Y 0x34.
                p.model().cartridge(*ink).type = 0x31 + static_cast<int>(*ink);
                p.model().cartridge(*ink).level = 100;
                return stateLine(p.model());
            }};
        t[QStringLiteral("empty-cartridge")] = {
            "K|C|M|Y", [](VirtualPrinter& p, const QStringList& args) {
                const auto ink = args.size() == 1 ? toInk(args[0]) : std::nullopt;
                if (!ink)
                    return QStringLiteral("error: empty-cartridge K|C|M|Y");
                p.model().cartridge(*ink).level = 0;
                return stateLine(p.model());
            }};
        t[QStringLiteral("remove-printhead")] = {
            "KY|MC", [](VirtualPrinter& p, const QStringList& args) {
                const auto head = args.size() == 1 ? toHead(args[0]) : std::nullopt;
                if (!head)
                    return QStringLiteral("error: remove-printhead KY|MC");
                p.model().printhead(*head).present = false;
                return stateLine(p.model());
            }};
        t[QStringLiteral("insert-printhead")] = {
            "KY|MC", [](VirtualPrinter& p, const QStringList& args) {
                const auto head = args.size() == 1 ? toHead(args[0]) : std::nullopt;
                if (!head)
                    return QStringLiteral("error: insert-printhead KY|MC");
                // Unlike a cartridge, a printhead comes back as it was, with its earlier health
                // value.
                p.model().printhead(*head).present = true;
                return stateLine(p.model());
            }};
        // Reaches the profile settings at run time and answers "ok" instead of the state line.
        t[QStringLiteral("set")] = {
            "KEY VALUE (a profile setting)", [](VirtualPrinter& p, const QStringList& args) {
                if (args.isEmpty())
                    return QStringLiteral("error: set KEY VALUE");
                QString reason;
                // The words after the key are joined again with single spaces, so a value may
                // contain spaces but runs of them shrink to one. With no words left the value is
                // empty, and so "set device-id" clears the override.
                if (!applySetting(p.model(), args[0], args.mid(1).join(QLatin1Char(' ')), &reason))
                    return QStringLiteral("error: ") + reason;
                return QStringLiteral("ok");
            }};
        t[QStringLiteral("show")] = {"(state and device-ID string)",
                                     [](VirtualPrinter& p, const QStringList&) {
                                         return stateLine(p.model()) + QStringLiteral(", device ID ") +
                                                QString::fromLatin1(p.model().deviceIdString());
                                     }};
        return t;
    }();
    return table;
}

} // namespace

// A blank line gives an empty reply. Only the command name is lowered before lookup; the arguments
// keep their case, which "set" needs for its keys. For "LOAD-PAPER 20" the entry "load-paper" is
// found and run with the single argument "20".
QString runControlCommand(VirtualPrinter& printer, const QString& line) {
    // Skipping empty parts lets several spaces stand between words without producing empty
    // arguments.
    const QStringList words = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const auto it = actions().find(words[0].toLower());
    if (it == actions().end())
        return QStringLiteral("error: unknown command \"%1\" (see --help)").arg(words[0]);
    return it->second.run(printer, words.mid(1));
}

// Lists the commands in sorted order with their usage. The trim removes the space left behind when
// the usage is empty, so "jam " becomes "jam".
QStringList controlCommands() {
    QStringList out;
    for (const auto& [name, action] : actions())
        out << QStringLiteral("%1 %2").arg(name, QString::fromLatin1(action.usage)).trimmed();
    return out;
}

} // namespace sim
