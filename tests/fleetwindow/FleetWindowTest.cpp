// The fleet window offscreen, on the fake clock and LAN: worst first, ages of the values, tags
// edited in place, one printer's chart, notifications once per alert and only while switched on.

#include "fleetwindow/FleetWindow.h"
#include "tests/support/FakeFleetLan.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace fleetwindow;

namespace {

// Drives the fleet window as a user would, through its table, buttons, dialog and search box, and
// checks what it shows, stores and signals. Printers are put on a fake LAN and their addresses
// into the database, then the service and window are opened on both; each roundNow() polls the LAN
// and the window's model shows the result. Time moves only with the fake clock, so ages and
// histories are exact. The recording notifier and the fixture's page count reader keep what they
// were given, for the tests to compare.
class RecordingNotifier final : public Notifier {
public:
    void notify(const QString& summary, const QString& body) override {
        shown << summary + QStringLiteral(" | ") + body;
    }
    QStringList shown;
};

// Member order matters on destruction, which runs in reverse: the window goes before the service
// it was built on, and both go before the notifier, the temporary folder, the LAN and the clock. A
// test calls printers() first, then open(), then runs rounds.
struct FleetWindowFixture : ::testing::Test {
    FakeClock clock;
    FakeFleetLan lan{clock};
    fleet::ClockCalendar calendar{clock, QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::UTC)};
    QTemporaryDir dir;
    RecordingNotifier notifier;
    std::unique_ptr<fleet::FleetService> service;
    std::unique_ptr<FleetWindow> window;
    fleet::PageCountRead countRead; // what the page-count reader answers
    QStringList asked;

    void open(Language language = Language::English) {
        // Each port the service asks for wraps the fixture's own LAN, so a test can change or
        // switch off a printer between rounds and the next round sees it.
        service = std::make_unique<fleet::FleetService>(fleet::FleetService::Parts{
            clock, calendar, [this](QString&) { return std::make_unique<BorrowedPort>(lan); },
            dir.filePath(QStringLiteral("fleet.db")), fleet::FleetSettings{},
            [this](const QString& address, const QString& serial) {
                asked << address + QLatin1Char(' ') + serial;
                return countRead;
            }});
        // The window is built before the service opens. No round has run when open() returns, so a
        // test calls roundNow() before it looks for values.
        window = std::make_unique<FleetWindow>(*service, language, notifier, calendar);
        ASSERT_TRUE(service->open());
    }
    // Printers known to the registry through their addresses, then one round.
    void printers(const QStringList& addresses) {
        // Writes through a database object of its own on the file the service opens later; it is
        // closed at the end of this function. Only addresses are entered, and the serials come
        // with the first answers.
        fleet::FleetDatabase db;
        ASSERT_FALSE(db.open(dir.filePath(QStringLiteral("fleet.db"))));
        for (const QString& address : addresses)
            ASSERT_FALSE(fleet::FleetRegistry(db).addPending(address, {}, fleet::JoinSource::Manual));
    }
    QStringList column(int column) {
        QStringList cells;
        // Reads the model the view holds, so rows come in the order shown, after sorting and
        // filtering.
        const QAbstractItemModel* shown = window->table().model();
        for (int row = 0; row < shown->rowCount(); ++row)
            cells << shown->index(row, column).data().toString();
        return cells;
    }
};

TEST_F(FleetWindowFixture, ShowsTheWorstFirstWithTheAgeOfEachValue) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("OK1"));
    lan.addPrinter(QStringLiteral("10.0.0.2"), QStringLiteral("JAM")).jam();
    lan.addPrinter(QStringLiteral("10.0.0.3"), QStringLiteral("LOW")).cartridge(sim::Ink::C).level = 4;
    lan.addPrinter(QStringLiteral("10.0.0.4"), QStringLiteral("OFF"));
    printers({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3"),
              QStringLiteral("10.0.0.4")});
    open();
    // All four printers answer this first round, so OFF has a serial and values before it falls
    // silent; the second round then misses it.
    service->roundNow();
    lan.printer(QStringLiteral("10.0.0.4")).powerOff();
    clock.advance(60000);
    service->roundNow();
    // The order is error, warning, not answering, OK. It differs from the order in which the
    // addresses were added, so an unsorted table would fail here.
    EXPECT_EQ(column(SerialColumn), (QStringList{QStringLiteral("JAM"), QStringLiteral("LOW"),
                                                 QStringLiteral("OFF"), QStringLiteral("OK1")}));
    EXPECT_EQ(column(ConditionColumn), (QStringList{QStringLiteral("Error"), QStringLiteral("Warning"),
                                                    QStringLiteral("Not answering"), QStringLiteral("OK")}));
    EXPECT_EQ(column(StateColumn)[0], QStringLiteral("MEDIA JAM"));
    EXPECT_EQ(column(CColumn)[1], QStringLiteral("4 %"));
    const QModelIndex low = window->table().model()->index(1, CColumn);
    EXPECT_EQ(low.data(HealthRole).toString(), QStringLiteral("low"));
    EXPECT_EQ(low.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Cyan: 4 %"));

    // Ten minutes on: the silent printer's values are as old as its last answer.
    clock.advance(600000);
    // No round runs here. The ages are worked out again from the time handed to the model alone.
    window->model().setNow(calendar.nowUtc());
    const QStringList seen = column(LastSeenColumn);
    // The silence counts from the round that was missed, ten minutes back; the last answer came a
    // minute earlier, in the first round.
    EXPECT_EQ(seen[2], QStringLiteral("not answering since 10 min ago"));
    EXPECT_EQ(seen[3], QStringLiteral("10 min ago"));

    // The search box keeps the rows that match.
    window->findChild<QLineEdit*>(QStringLiteral("fleetSearch"))->setText(QStringLiteral("jam"));
    // The search text is lower case and the serial is JAM, so the match must ignore case.
    EXPECT_EQ(column(SerialColumn), QStringList{QStringLiteral("JAM")});
}

TEST_F(FleetWindowFixture, TagsAreEditedInPlaceAndKept) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    printers({QStringLiteral("10.0.0.1")});
    open();
    service->roundNow();
    QAbstractItemModel* shown = window->table().model();
    // The spaces around the site are there to be trimmed: the registry holds "North" further down.
    ASSERT_TRUE(shown->setData(shown->index(0, SiteColumn), QStringLiteral(" North "), Qt::EditRole));
    ASSERT_TRUE(shown->setData(shown->index(0, NameColumn), QStringLiteral("Reception"), Qt::EditRole));
    // The serial identifies the printer and is no tag, so the model refuses the edit.
    EXPECT_FALSE(shown->setData(shown->index(0, SerialColumn), QStringLiteral("X"), Qt::EditRole));
    // Reading through a second database object shows that the edits reached the file and not just
    // the model.
    fleet::FleetDatabase db;
    ASSERT_FALSE(db.open(dir.filePath(QStringLiteral("fleet.db"))));
    const auto stored = fleet::FleetRegistry(db).printer(QStringLiteral("SN1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->site, QStringLiteral("North"));
    EXPECT_EQ(stored->name, QStringLiteral("Reception"));
    // Activating the row asks the main window to connect.
    QStringList asked;
    QObject::connect(
        window.get(), &FleetWindow::connectRequested,
        [&](const QString& address, const QString& serial) { asked << address + u' ' + serial; });
    // Emitting the view's signal stands in for a double click or Enter. The index is in the
    // address column, yet the request carries the serial as well.
    emit window->table().activated(shown->index(0, AddressColumn));
    EXPECT_EQ(asked, QStringList{QStringLiteral("10.0.0.1 SN1")});
}

TEST_F(FleetWindowFixture, TheSidePaneChartsTheChosenPrintersLevels) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    printers({QStringLiteral("10.0.0.1")});
    open();
    sim::PrinterModel& model = lan.printer(QStringLiteral("10.0.0.1"));
    // Three rounds an hour apart give three points on the line, 80, 60 and 35, each with its own
    // time.
    for (int level : {80, 60, 35}) {
        model.cartridge(sim::Ink::K).level = level;
        clock.advance(3600 * 1000);
        service->roundNow();
    }
    window->table().selectRow(0);
    // Each point is a pair of time and level, oldest first.
    const auto black = window->chart().line(QStringLiteral("K"));
    ASSERT_EQ(black.size(), 3);
    EXPECT_EQ(black[0].second, 80);
    EXPECT_EQ(black[2].second, 35);
    EXPECT_LT(black[0].first, black[2].first);
    // The description for screen readers opens with the newest level, 35, not the first.
    EXPECT_TRUE(window->chart().accessibleDescription().startsWith(QStringLiteral("K 35 %")));
    EXPECT_EQ(window->findChild<QListWidget*>(QStringLiteral("fleetEpisodes"))->count(), 1);
    window->chart().resize(320, 160);
    EXPECT_FALSE(window->chart().grab().isNull()); // paints without a fault
}

TEST_F(FleetWindowFixture, ThePageCountIsReadForTheSelectedPrinterOnlyWhenAsked) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    lan.addPrinter(QStringLiteral("10.0.0.2"), QStringLiteral("SN2")).jam();
    printers({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
    open();
    service->roundNow();
    service->roundNow();
    EXPECT_TRUE(asked.isEmpty()) << "no round reads a page count";
    auto* button = window->findChild<QPushButton*>(QStringLiteral("fleetReadPageCount"));
    auto* action = window->findChild<QAction*>(QStringLiteral("fleetReadPageCountAction"));
    ASSERT_TRUE(button && action);
    EXPECT_TRUE(window->table().actions().contains(action)) << "on the row's context menu";
    // SN2 is jammed and sorts above SN1, so the row is looked up by serial and not taken from the
    // order of adding.
    const int row = window->table()
                        .model()
                        ->match(window->table().model()->index(0, SerialColumn), Qt::DisplayRole,
                                QStringLiteral("SN1"))[0]
                        .row();
    window->table().selectRow(row);
    ASSERT_TRUE(button->isEnabled());

    // Reads the cell afresh at each call. The row number stays valid because no round runs in
    // between that could sort the table anew.
    const auto pages = [&] { return window->table().model()->index(row, PagesColumn).data().toString(); };
    countRead = {777, {}, {}};
    button->click(); // not started: the service answers at once
    EXPECT_EQ(asked, QStringList{QStringLiteral("10.0.0.1 SN1")});
    EXPECT_TRUE(pages().startsWith(QStringLiteral("777 ("))) << pages().toStdString();
    auto* status = window->statusBar()->findChild<QLabel*>();
    EXPECT_EQ(status->text(), QStringLiteral("Page count of SN1: 777 pages"));
    EXPECT_TRUE(button->isEnabled()) << "free for the next read";

    // A failed read only changes the status line; the 777 read before stays in the cell. It is
    // started from the context menu action this time, so both ways in are covered.
    countRead = {std::nullopt, QStringLiteral("the printer is busy"), {}};
    action->trigger();
    EXPECT_EQ(status->text(), QStringLiteral("The page count of SN1 was not read: the printer is busy"));
    EXPECT_TRUE(pages().startsWith(QStringLiteral("777 ("))) << pages().toStdString();
}

// Every text a person or a screen reader meets: labels, buttons, names, headers and cells.
QStringList textsOf(FleetWindow& window) {
    // The order of the list matters, since callers compare whole lists. Two windows built by the
    // same code yield their widgets in the same order, so a difference means a different text.
    QStringList texts{window.windowTitle()};
    for (const QWidget* w : window.findChildren<QWidget*>())
        texts << w->accessibleName() << w->accessibleDescription() << w->toolTip();
    for (const QLabel* l : window.findChildren<QLabel*>())
        texts << l->text();
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        texts << b->text();
    // Actions are no widgets, so the searches above do not find those of the table's context menu.
    for (const QAction* a : window.table().actions())
        texts << a->text();
    for (const QLineEdit* e : window.findChildren<QLineEdit*>())
        texts << e->placeholderText();
    for (const QComboBox* c : window.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    // Cells are collected too, because conditions such as "Not answering" are translated like the
    // headers.
    const QAbstractItemModel* shown = window.table().model();
    for (int column = 0; column < shown->columnCount(); ++column) {
        texts << shown->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < shown->rowCount(); ++row)
            texts << shown->index(row, column).data().toString();
    }
    return texts;
}

TEST_F(FleetWindowFixture, ALaterLanguageChangeReachesEveryText) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1")).jam();
    lan.addPrinter(QStringLiteral("10.0.0.2"), QStringLiteral("SN2"));
    printers({QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2")});
    open(Language::German);
    service->roundNow();
    window->table().selectRow(0);
    // A window that was German from the start sets the standard for the one switched later.
    const QStringList german = textsOf(*window);
    EXPECT_TRUE(german.contains(QStringLiteral("Druckerflotte")));

    // The new window is built before the assignment destroys the old one, so for a moment both
    // hang on the same service. It gets the same round and the same selected row, which leaves the
    // language as the difference.
    window = std::make_unique<FleetWindow>(*service, Language::English, notifier, calendar);
    service->roundNow();
    window->table().selectRow(0);
    // Without this check the comparison below could pass even if setLanguage() did nothing.
    ASSERT_NE(textsOf(*window), german);
    window->setLanguage(Language::German);
    EXPECT_EQ(textsOf(*window), german);
    // In Qt, setText() on a button replaces its shortcut with the one the text defines, or clears
    // it. The refresh key must therefore be set again after each change of language.
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("fleetPollNow"))->shortcut(),
              QKeySequence(QKeySequence::Refresh));
}

TEST_F(FleetWindowFixture, SettingsFromTheDialogReachTheRoundsAndAreHandedOnToBeKept) {
    // Level 15 lies between the default limit of 10 and the 20 set later, so the same printer goes
    // from OK to Warning without any change of its own.
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1")).cartridge(sim::Ink::C).level = 15;
    printers({QStringLiteral("10.0.0.1")});
    open();
    QList<fleet::FleetWindowSettings> kept;
    QObject::connect(window.get(), &FleetWindow::settingsChanged,
                     [&kept](const fleet::FleetWindowSettings& s) { kept << s; });
    service->roundNow();
    EXPECT_EQ(column(ConditionColumn), QStringList{QStringLiteral("OK")});

    window->findChild<QPushButton*>(QStringLiteral("fleetSettingsButton"))->click();
    // The dialog can be found right after the click, so opening it must not block until it is
    // closed.
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("fleetSettings"));
    ASSERT_TRUE(dialog);
    auto* low = dialog->findChild<QSpinBox*>(QStringLiteral("fleetLowLevel"));
    ASSERT_TRUE(low);
    EXPECT_EQ(low->value(), 10);
    EXPECT_EQ(low->accessibleName(), QStringLiteral("Low level below (%):"));
    // Every box has its label as buddy: its Alt key reaches it.
    for (const QSpinBox* box : dialog->findChildren<QSpinBox*>()) {
        bool labelled = false;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            labelled = labelled || label->buddy() == box;
        EXPECT_TRUE(labelled) << box->objectName().toStdString();
    }
    low->setValue(20);
    dialog->findChild<QSpinBox*>(QStringLiteral("fleetInterval"))->setValue(120);
    dialog->accept();
    // Two boxes were changed but the signal comes once, on accept, with both values in it.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].fleet.thresholds.lowLevelPercent, 20);
    EXPECT_EQ(kept[0].fleet.intervalSeconds, 120);
    EXPECT_TRUE(kept[0].notifications);
    // The new limit counts from the next round; the condition is checked after it.
    service->roundNow();
    EXPECT_EQ(column(ConditionColumn), QStringList{QStringLiteral("Warning")})
        << "the next round's threshold";

    // Cancel changes nothing; the switch is a setting too.
    window->openSettings();
    dialog = window->findChild<QDialog*>(QStringLiteral("fleetSettings"));
    ASSERT_TRUE(dialog);
    dialog->findChild<QSpinBox*>(QStringLiteral("fleetLowLevel"))->setValue(50);
    dialog->reject();
    window->setNotificationsOn(false);
    // The second entry comes from the notification switch. Had the rejected dialog sent its
    // values, there would be three, and the limit would read 50 and not 20.
    ASSERT_EQ(kept.size(), 2);
    EXPECT_FALSE(kept[1].notifications);
    EXPECT_EQ(kept[1].fleet.thresholds.lowLevelPercent, 20);

    fleet::FleetWindowSettings loaded;
    loaded.notifications = true;
    loaded.fleet.thresholds.lowLevelPercent = 5;
    // applySettings() is the way in for loaded values: it takes them over without emitting
    // settingsChanged, which would otherwise write them straight back.
    window->applySettings(loaded);
    EXPECT_TRUE(window->notificationsOn());
    EXPECT_EQ(kept.size(), 2) << "what was loaded is not saved again";
}

TEST_F(FleetWindowFixture, AScanOfARangeJoinsItsPrintersAndABadRangeIsTold) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("OLD"));
    lan.addPrinter(QStringLiteral("10.0.5.3"), QStringLiteral("NEW1"));
    lan.addPrinter(QStringLiteral("10.0.5.9"), QStringLiteral("NEW2"));
    printers({QStringLiteral("10.0.0.1")});
    open();
    service->roundNow();
    auto* range = window->findChild<QLineEdit*>(QStringLiteral("fleetScanRange"));
    auto* scan = window->findChild<QPushButton*>(QStringLiteral("fleetScan"));
    ASSERT_TRUE(range && scan);
    auto* status = window->statusBar()->findChild<QLabel*>();

    // An IPv4 prefix ends at 32, so /33 is refused before anything is asked, and the table keeps
    // its single row.
    range->setText(QStringLiteral("10.0.5.0/33"));
    scan->click();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("10.0.5.0/33 is no range")))
        << status->text().toStdString();
    EXPECT_EQ(column(SerialColumn).size(), 1);

    range->setText(QStringLiteral("10.0.5.0/28"));
    scan->click(); // not started: the sweep runs at once on the fake clock
    EXPECT_EQ(status->text(), QStringLiteral("Scan of 10.0.5.0/28: 2 printers of the family, 2 new"));
    QStringList serials = column(SerialColumn);
    // Sorted because only the set of serials matters here, not the order of the rows.
    serials.sort();
    EXPECT_EQ(serials, (QStringList{QStringLiteral("NEW1"), QStringLiteral("NEW2"), QStringLiteral("OLD")}));
    // After the sweep the button is back to its resting text and the range can be edited again.
    EXPECT_EQ(scan->text(), QStringLiteral("Scan"));
    EXPECT_TRUE(range->isEnabled());
}

TEST_F(FleetWindowFixture, NotifiesEachAlertOnceAndNotWhenSwitchedOff) {
    lan.addPrinter(QStringLiteral("10.0.0.1"), QStringLiteral("SN1"));
    printers({QStringLiteral("10.0.0.1")});
    open(Language::German);
    service->roundNow();
    lan.printer(QStringLiteral("10.0.0.1")).cartridge(sim::Ink::Y).level = 3;
    // The cartridge stays low through three rounds, and only the first of them may notify.
    for (int i = 0; i < 3; ++i) {
        clock.advance(60000);
        service->roundNow();
    }
    ASSERT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(notifier.shown[0],
              QStringLiteral("Drucker SN1 braucht Aufmerksamkeit | Patrone Y ist fast leer (10.0.0.1)"));
    window->setNotificationsOn(false);
    // The refill ends the low level while notifications are off, and the count of those shown must
    // not move.
    lan.printer(QStringLiteral("10.0.0.1")).cartridge(sim::Ink::Y).level = 90;
    clock.advance(60000);
    service->roundNow();
    EXPECT_EQ(notifier.shown.size(), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Druckerflotte"));
}

} // namespace

namespace {

// With fifty printers, sorting moves many rows away from the order of adding: every seventh is
// jammed, S03 is low and S11 lacks its black cartridge. A cell fetched by the wrong row number
// would then show another printer's level.
TEST_F(FleetWindowFixture, EveryCellOfARowIsThatPrintersAfterSorting) {
    QStringList addresses;
    for (int i = 1; i <= 50; ++i) {
        addresses << QStringLiteral("10.0.1.%1").arg(i);
        sim::PrinterModel& printer =
            lan.addPrinter(addresses.last(), QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 3)
            printer.cartridge(sim::Ink::K).level = 6;
        if (i == 11)
            printer.cartridge(sim::Ink::K).present = false;
        if (i % 7 == 0)
            printer.jam();
    }
    printers(addresses);
    open();
    service->roundNow();
    service->roundNow();
    const QAbstractItemModel* shown = window->table().model();
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QString serial = shown->index(row, SerialColumn).data().toString();
        const QString level = shown->index(row, KColumn).data().toString();
        const QString expected = serial == QLatin1String("S03")   ? QStringLiteral("6 %")
                                 : serial == QLatin1String("S11") ? QStringLiteral("missing")
                                                                  : QStringLiteral("80 %");
        EXPECT_EQ(level, expected) << serial.toStdString() << " in row " << row;
        // A missing cartridge has no level at all, not 0, so the role the level is read from stays
        // empty.
        EXPECT_EQ(shown->index(row, KColumn).data(LevelRole).isValid(), serial != QLatin1String("S11"));
    }
    // And the bars as painted: the low one orange, the others green.
    window->show(); // at its own size: the rows below the view scroll in later
    // The layout and first paint happen in the event loop; before that the cell rectangles would
    // not be the final ones.
    QCoreApplication::processEvents();
    QTableView& table = window->table();
    const QImage image = table.viewport()->grab().toImage();
    int checked = 0;
    for (int row = 0; row < shown->rowCount(); ++row) {
        const QRect cell = table.visualRect(shown->index(row, KColumn));
        // Sampled six pixels in from the left edge at mid height, close to where the bar starts,
        // so that a short bar can be hit as well.
        const QPoint sample(cell.left() + 6, cell.center().y());
        // Rows scrolled out of view have rectangles outside the grabbed image, and reading a pixel
        // there would be invalid.
        if (!image.rect().contains(sample) || cell.height() < 10)
            continue;
        const QString serial = shown->index(row, SerialColumn).data().toString();
        // S11 has no level and so no bar whose colour could be compared.
        if (serial == QLatin1String("S11"))
            continue;
        const QColor bar = image.pixelColor(sample);
        const QColor expected =
            serial == QLatin1String("S03") ? QColor(0xE0, 0x8A, 0x00) : QColor(0x3C, 0xA0, 0x3C);
        EXPECT_EQ(bar.name(), expected.name()) << serial.toStdString() << " in row " << row;
        ++checked;
    }
    // The loop skips rows, so it could pass without comparing anything; more than ten bars must
    // really have been looked at.
    EXPECT_GT(checked, 10);
}

} // namespace
