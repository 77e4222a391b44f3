// The service report gathered from the session on the in-process virtual printer: the JSON
// matches the printer, the page count is a routine asked for only on request, and a printer that
// goes away half way still gives a report that names what is missing.

#include "report/ServiceReport.h"
#include "report/ReportJson.h"
#include "report/TraceTail.h"
#include "tests/report/InkLevels.h"
#include "tests/support/SessionHarness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs `action` once, after the first traffic event that `trigger` accepts: the printer can be
// taken away between two steps of the report without the virtual printer knowing of it.
class AfterEvent final : public TrafficObserver {
public:
    // An empty function means the action never runs, because observe() tests the trigger before
    // calling it. That is how cases without a point in the traffic pass through the same setup.
    std::function<bool(const traffic::Event&)> trigger;
    std::function<void()> action;
    void observe(const traffic::Event& event) override {
        if (action && trigger && trigger(event)) {
            // The action is moved out and the member cleared before the call, because what it does
            // may cause further traffic and bring observe() back in here. With `action` already
            // null such a nested event does nothing, so the action runs at most once. The explicit
            // null is needed, as a moved-from std::function may still hold something.
            auto run = std::move(action);
            action = nullptr;
            run();
        }
    }
};

// The report is turned into its JSON bytes and parsed again, so the tests look at the document a
// reader would get and not at the fields of the struct. Bytes that do not parse fail the test
// here, and the empty object returned then fails the checks that follow.
QJsonObject parsed(const report::ServiceReport& report) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(report::jsonDocument(report), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// A value that is no array gives an empty list, and an item that is no string gives an empty
// string, so a wrong type shows up as a differing list.
QStringList strings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& item : value.toArray())
        out << item.toString();
    return out;
}

class ServiceReportTest : public testing::Test {
protected:
    // The printer gets its values after the session has started, so the report has to fetch them
    // itself to match.
    void SetUp() override {
        ASSERT_TRUE(harness.saveUsbPortSetting());
        harness.start();
        sim::PrinterModel& model = harness.printer->model();
        giveDistinctInkLevels(model);
        model.printhead(sim::Printhead::MC).health = 1;
        model.leftMargin = 35;
        model.topMargin = -12;
        model.pps = 1;
        model.skewCheck = true;
        model.skewTolerance = 15;
        model.pageCount = 98765;
        // Forgets the commands sent while the session started, so that sent() answers for the
        // report alone.
        harness.printer->clearCommandsReceived();
    }

    report::ServiceReport gather(bool pageCount = false) {
        report::Request request;
        request.pageCount = pageCount;
        // A fixed time in UTC makes the "created" text exact whatever the clock and time zone of
        // the machine.
        request.createdAt = QDateTime(QDate(2027, 1, 1), QTime(5, 0), Qt::UTC);
        return report::gather(harness.session(), request);
    }
    bool sent(const QString& command) const { return harness.printer->commandsReceived().contains(command); }

    SessionHarness harness;
};

TEST_F(ServiceReportTest, TheJsonHoldsWhatTheVirtualPrinterHolds) {
    // What the operator typed in the window's fields stays there: the report reads around them.
    int fieldUpdates = 0;
    QObject::connect(&harness.session().margins, &Margins::marginFieldsChanged, [&] { ++fieldUpdates; });
    QObject::connect(&harness.session().media, &MediaSettings::settingsRead, [&] { ++fieldUpdates; });

    // The page count is asked for here, otherwise it would be null and the comparison with 98765
    // below would fail.
    const QJsonObject json = parsed(gather(true));
    const sim::PrinterModel& model = harness.printer->model();

    EXPECT_EQ(json["serial"].toString(), model.serialNumber);
    EXPECT_EQ(json["manufacturer"].toString(), model.manufacturer);
    EXPECT_EQ(json["model"].toString(), model.model);
    EXPECT_EQ(json["firmware"].toString(), model.firmwareRevision);
    EXPECT_EQ(json["flow"].toString(), QStringLiteral("MR1.2"));
    EXPECT_EQ(json["source_revision"].toInt(), 4711);
    EXPECT_EQ(json["firmware_line"].toString(),
              model.firmwareRevision + QStringLiteral(" (MR1.2) [ svn: 4711 ]  L-SKU"));
    EXPECT_EQ(json["mac"].toString(), model.macAddress);
    EXPECT_EQ(json["address"].toString(), model.ipAddress);
    EXPECT_EQ(json["port"].toObject()["kind"].toString(), QStringLiteral("usb"));
    EXPECT_EQ(json["port"].toObject()["device"].toString(), QStringLiteral("/dev/usb/lp0"));

    const QJsonObject state = json["state"].toObject();
    // The default of -1 matters: with a plain toInt() a missing or non-numeric code would read as
    // 0 and pass for the idle state.
    EXPECT_EQ(state["code"].toInt(-1), 0);
    EXPECT_TRUE(state["idle"].toBool());
    EXPECT_EQ(state["text"].toString(), QStringLiteral("IDLE"));

    struct Expected {
        const char* colour;
        QJsonValue level;
        const char* health;
    };
    // The order is part of the check, since the cartridges are compared by index. Each level
    // differs from the others, so two swapped inks cannot go unnoticed. The level is held as a
    // JSON value, so a null or a text in its place is a mismatch too.
    const Expected inks[] = {{"K", 81, "OK"}, {"C", 57, "OK"}, {"M", 9, "OK"}, {"Y", 33, "OK"}};
    const QJsonArray cartridges = json["cartridges"].toArray();
    // Stops the test on a wrong count, before the loop reads by index.
    ASSERT_EQ(cartridges.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QJsonObject ink = cartridges[i].toObject();
        EXPECT_EQ(ink["colour"].toString(), QLatin1String(inks[i].colour));
        EXPECT_EQ(ink["level_percent"], inks[i].level) << inks[i].colour;
        EXPECT_EQ(ink["health"].toString(), QLatin1String(inks[i].health)) << inks[i].colour;
    }
    const QJsonArray heads = json["printheads"].toArray();
    ASSERT_EQ(heads.size(), 2);
    // The health of 1 that SetUp() gave this printhead is expected as the word FAIR.
    EXPECT_EQ(heads[1].toObject()["slot"].toString(), QStringLiteral("MC"));
    EXPECT_EQ(heads[1].toObject()["health"].toString(), QStringLiteral("FAIR"));

    // The model counts in tenths of a millimetre and the report in millimetres: 35 becomes 3.5,
    // and -12 becomes -1.2 with its sign kept.
    EXPECT_EQ(json["margins"].toObject()["left_mm"].toDouble(), 3.5);
    EXPECT_EQ(json["margins"].toObject()["top_mm"].toDouble(), -1.2);
    const QJsonObject media = json["media_settings"].toObject();
    EXPECT_EQ(media["pps"].toString(), QStringLiteral("medium"));
    EXPECT_TRUE(media["skew_check"].toBool());
    // Tenths again: the tolerance of 15 from SetUp() is 1.5 mm.
    EXPECT_EQ(media["skew_tolerance_mm"].toDouble(), 1.5);
    EXPECT_FALSE(media["preload"].toBool());
    EXPECT_EQ(json["oem"].toObject()["sku"].toString(), QStringLiteral("L-SKU"));
    EXPECT_EQ(json["page_count"].toInt(), 98765);
    EXPECT_TRUE(json["not_read"].toArray().isEmpty());
    // gather() puts no trace in the request, and the key is then null.
    EXPECT_TRUE(json["trace"].isNull());
    EXPECT_EQ(json["created"].toString(), QStringLiteral("2027-01-01T05:00:00Z"));
    EXPECT_EQ(fieldUpdates, 0);
}

TEST_F(ServiceReportTest, ThePageCountIsReadOnlyWhenAsked) {
    const QJsonObject json = parsed(gather(false));
    EXPECT_TRUE(json["page_count"].isNull());
    // A count nobody asked for is null without being listed as not read; that list is for values
    // the report tried to get and could not.
    EXPECT_FALSE(strings(json["not_read"]).contains(QStringLiteral("page_count")));
    EXPECT_FALSE(sent(QStringLiteral("fm.push_value 10;")));
}

TEST_F(ServiceReportTest, TheOperationsOfTheSessionComeFromItsOutcomeLog) {
    const QDateTime start(QDate(2027, 1, 1), QTime(4, 10, 0), Qt::UTC);
    // The records are appended straight to the session's log, so no margin is written and no
    // cleaning runs. Their times are chosen to give exact results: the second lasts from 60 to 95
    // seconds after the start, which is the 35000 ms expected below.
    harness.session().outcomes.append(
        OutcomeRecord{Operation::MarginsWrite, start, start.addSecs(2), 2000, Outcome::done()});
    harness.session().outcomes.append(
        OutcomeRecord{Operation::AutoCleaning, start.addSecs(60), start.addSecs(95), 35000,
                      Outcome::interrupted(Interruption::CoverOpen, 8, "COVER OPEN")});

    const QJsonArray operations = parsed(gather())["operations"].toArray();
    ASSERT_EQ(operations.size(), 2);
    const QJsonObject first = operations[0].toObject();
    EXPECT_EQ(first["operation"].toString(), QLatin1String(operationName(Operation::MarginsWrite)));
    EXPECT_EQ(first["outcome"].toString(), QStringLiteral("done"));
    EXPECT_EQ(first["start"].toString(), QStringLiteral("2027-01-01T04:10:00Z"));
    EXPECT_EQ(first["end"].toString(), QStringLiteral("2027-01-01T04:10:02Z"));
    const QJsonObject second = operations[1].toObject();
    EXPECT_EQ(second["outcome"].toString(), QStringLiteral("interrupted"));
    EXPECT_EQ(second["reason"].toString(), QLatin1String(interruptionName(Interruption::CoverOpen)));
    // The printer state of 8 given with the interruption is carried into the entry beside the
    // reason.
    EXPECT_EQ(second["state"].toInt(), 8);
    EXPECT_EQ(second["duration_ms"].toInt(), 35000);
}

// The printer leaves (or stops taking commands) at one point of the report: what came before is
// in it, what came after is named as not read, and the report is still written.
TEST_F(ServiceReportTest, APrinterThatGoesAwayHalfWayGivesAReportOfWhatIsMissing) {
    // The reply (or its absence) that follows the query holding `query`.
    const auto replyTo = [](const char* query) {
        // The returned function remembers between calls whether the latest query was the wanted
        // one, which is why it is mutable. Each new query sets `asked` afresh, so for
        // "udw.get_fw_rev" the replies to earlier queries are passed over and the first Reply or
        // NoReply after that query is accepted.
        return [query, asked = false](const traffic::Event& e) mutable {
            if (e.kind == traffic::Kind::Query)
                asked = e.text.contains(query);
            return asked && (e.kind == traffic::Kind::Reply || e.kind == traffic::Kind::NoReply);
        };
    };
    struct Case {
        const char* name;
        std::function<bool(const traffic::Event&)> unplugAfter; // null: before the report
        std::function<void(sim::PrinterModel&)> setUp;
        QStringList notRead;
        bool serialRead;
    };
    // Listed in the order the report names them, because the lists are compared element by
    // element.
    const QStringList afterFirmware{"flow",    "source_revision", "mac",       "address",
                                    "margins", "media_settings",  "page_count"};
    const Case cases[] = {
        {"unplugged before",
         nullptr,
         nullptr,
         {"identity", "state", "supplies", "oem", "firmware", "flow", "source_revision", "mac", "address",
          "margins", "media_settings", "page_count"},
         false},
        {"unplugged after the firmware answered", replyTo("udw.get_fw_rev"), nullptr, afterFirmware, true},
        {"unplugged after the MAC address",
         replyTo("nca.get_mac_addr"),
         nullptr,
         {"address", "margins", "media_settings", "page_count"},
         true},
        {"busy printing",
         nullptr,
         [](sim::PrinterModel& m) { m.forcedState = sim::StateCode::PrintingJob; },
         {"firmware", "flow", "source_revision", "mac", "address", "margins", "media_settings", "page_count"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a harness of its own, as an unplugged device or a forced state would
        // otherwise reach into the next case.
        SessionHarness local;
        ASSERT_TRUE(local.saveUsbPortSetting());
        local.start();
        if (c.setUp)
            c.setUp(local.printer->model());
        // The recorder has an empty sink; it is here to pass the session's traffic on to the
        // observer.
        TrafficRecorder recorder(local.clock, TrafficRecorder::Sink());
        AfterEvent unplug;
        unplug.trigger = c.unplugAfter;
        unplug.action = [&local] { local.usb.unplug(QStringLiteral("/dev/usb/lp0")); };
        recorder.addObserver(&unplug);
        local.session().connection.setRecorder(&recorder);
        // With neither a trigger nor a setup the printer leaves before the report begins. The busy
        // case has a setup and no trigger, so its printer stays plugged in throughout and the
        // values are missing because of its state alone.
        if (!c.unplugAfter && !c.setUp)
            local.usb.unplug(QStringLiteral("/dev/usb/lp0"));

        report::Request request;
        request.pageCount = true;
        const report::ServiceReport report = report::gather(local.session(), request);
        // The recorder is declared after the harness and so is destroyed first; the connection
        // must let go of it before that.
        local.session().connection.setRecorder(nullptr);

        const QJsonObject json = parsed(report);
        EXPECT_EQ(strings(json["not_read"]), c.notRead);
        EXPECT_EQ(json["serial"].isString(), c.serialRead);
        for (const QString& key :
             {"flow", "source_revision", "mac", "address", "margins", "media_settings", "page_count"}) {
            // isNull() is false for a key that is absent, so a value that was not read must still
            // stand in the document as an explicit null.
            if (c.notRead.contains(key))
                EXPECT_TRUE(json[key].isNull()) << key.toStdString();
        }
        EXPECT_TRUE(local.op.shown.isEmpty()) << "the report tells what is missing, not a message box";
    }
}

TEST(TraceTailTest, KeepsTheLastLinesWithTheSecretsMasked) {
    FakeClock clock;
    TrafficRecorder recorder(clock, TrafficRecorder::Sink());
    // The secret is made known before the first note, so that it is masked in each of the lines.
    recorder.addSecret("Geheim42");
    report::TraceTail tail(3);
    recorder.addObserver(&tail);
    // Five notes go into a tail of three: 0 and 1 drop out, 2 to 4 remain, oldest first.
    for (int i = 0; i < 5; ++i)
        recorder.note(traffic::Event{0, traffic::Port::Usb, traffic::Kind::Command,
                                     QByteArray("cmd ") + QByteArray::number(i) + " Geheim42;"});
    const QStringList lines = tail.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("cmd 2"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("cmd 4")));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Geheim42"))) << line.toStdString();
}

} // namespace
