/*
 * Shows the snapshots of a fleet service in a sorted and filtered table with one printer's history
 * beside it, and passes the operator's commands back to the service. Results arrive through the
 * service's signals: a snapshot refills the model, restores the selection and sends notifications,
 * and a history fills the chart and the episode list. shownSerial_ ties the two together, since
 * choosing a row sets it and requests the history that must match it. scanning_ and
 * pageCountSerial_ are empty when idle and otherwise mark a running scan or page count read.
 */
#include "fleetwindow/FleetWindow.h"

#include "fleetwindow/FleetSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace fleetwindow {

namespace {

// Whatever is not K, C or M gets the yellow; the chart below asks only for its four parts.
QColor partColour(const QString& part) {
    if (part == QLatin1String("K"))
        return QColor(0x20, 0x20, 0x20);
    if (part == QLatin1String("C"))
        return QColor(0x00, 0x9C, 0xD8);
    if (part == QLatin1String("M"))
        return QColor(0xD0, 0x1C, 0x8B);
    return QColor(0xE0, 0xB0, 0x00);
}

// Takes the words FleetTableModel returns for HealthRole. "unknown" has no branch of its own and
// falls to the grey at the end.
QColor healthColour(const QString& health) {
    if (health == QLatin1String("ok"))
        return QColor(0x3C, 0xA0, 0x3C);
    if (health == QLatin1String("low"))
        return QColor(0xE0, 0x8A, 0x00);
    if (health == QLatin1String("bad"))
        return QColor(0xC8, 0x28, 0x28);
    return QColor(0xA0, 0xA0, 0xA0);
}

// A level as a bar in its cell, coloured by health, with the number over it.
class LevelBarDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Three layers: the style draws the empty cell with its selection, then come the frame and the
    // bar, and the number goes on top so that a full bar does not hide it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // Without this the base class would draw the number too, under the bar and in its own
        // alignment.
        plain.text.clear();
        QStyledItemDelegate::paint(painter, plain, index); // background and selection
        const QRect frame = option.rect.adjusted(3, 4, -3, -4);
        // The view paints its other cells with the same painter, so the pen and brush set here
        // have to be undone.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->setBrush(option.palette.color(QPalette::Base));
        painter->drawRect(frame);
        const QVariant level = index.data(LevelRole);
        if (level.isValid()) {
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle on the
            // right and below, so the bar is moved in only on the left and at the top.
            QRect bar = frame.adjusted(1, 1, 0, 0);
            // Whole pixels, rounded down: a cell 64 wide leaves a frame of 58 and a bar of 57, and
            // a level of 50 fills 28 of them. Levels outside 0 to 100 are clamped.
            bar.setWidth(qMax(0, bar.width() * qBound(0, level.toInt(), 100) / 100));
            painter->fillRect(bar, healthColour(index.data(HealthRole).toString()));
        }
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(frame, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(64, 22));
    }
};

} // namespace

HistoryChart::HistoryChart(const StringTable& texts, QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 120);
    setTexts(texts);
}

// The constructor calls this as well, so texts_ is set before the first paint. The table is held
// by pointer and must stay alive as long as the chart uses it.
void HistoryChart::setTexts(const StringTable& texts) {
    texts_ = &texts;
    setAccessibleName(texts_->GetString(QStringLiteral("Fleet_LevelsChart")));
    update();
}

// The description gives a screen reader what the drawing shows the eye, such as "K 40 %, C 75 %".
// The last point of a line is taken as its latest, which needs readings in time order; parts
// without a level are left out.
void HistoryChart::setReadings(const QList<fleet::SupplyReading>& readings) {
    readings_ = readings;
    QStringList latest;
    for (const QString& part :
         {QStringLiteral("K"), QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("Y")}) {
        const auto points = line(part);
        if (!points.isEmpty())
            latest << QStringLiteral("%1 %2 %").arg(part).arg(points.last().second);
    }
    setAccessibleDescription(latest.join(QStringLiteral(", ")));
    update();
}

// Readings without a level are skipped, so the chart carries the earlier level across them. The
// order of readings_ is kept.
QList<QPair<QDateTime, int>> HistoryChart::line(const QString& part) const {
    QList<QPair<QDateTime, int>> points;
    for (const fleet::SupplyReading& r : readings_)
        if (r.part == part && r.level)
            points.append({r.at, *r.level});
    return points;
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margins hold the percent figures on the left and the two dates underneath.
    const QRect area = rect().adjusted(34, 8, -8, -20);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);
    for (int percent : {0, 50, 100}) {
        // Screen rows grow downwards, so the height is taken off the bottom: in an area 200 high,
        // 50 % lies 100 above the bottom line.
        const int y = area.bottom() - area.height() * percent / 100;
        painter.drawLine(area.left(), y, area.right(), y);
        painter.drawText(QRect(0, y - 8, area.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1").arg(percent));
    }
    // The time range covers every reading, with or without a level, so that the four lines share
    // one axis.
    QDateTime first, last;
    for (const fleet::SupplyReading& r : readings_) {
        if (!first.isValid() || r.at < first)
            first = r.at;
        if (!last.isValid() || r.at > last)
            last = r.at;
    }
    if (!first.isValid()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(area, Qt::AlignCenter, texts_->GetString(QStringLiteral("Fleet_NoHistory")));
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(area.left(), area.bottom() + 2, area.width(), 16), Qt::AlignLeft,
                     first.toLocalTime().date().toString(Qt::ISODate));
    painter.drawText(QRect(area.left(), area.bottom() + 2, area.width(), 16), Qt::AlignRight,
                     last.toLocalTime().date().toString(Qt::ISODate));
    // At least 1 ms, or a single reading would divide by zero. Its point then lies on the left
    // edge and its line runs flat to the right.
    const qint64 span = qMax<qint64>(1, first.msecsTo(last));
    for (const QString& part :
         {QStringLiteral("K"), QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("Y")}) {
        const auto points = line(part);
        if (points.isEmpty())
            continue;
        QPolygonF polyline;
        for (const auto& [at, level] : points) {
            // Time maps linearly onto the width: with a span of 10 days and an area 300 wide, a
            // reading on day 4 lands 120 from the left edge.
            const double x = area.left() + area.width() * double(first.msecsTo(at)) / double(span);
            const double y = area.bottom() - area.height() * qBound(0, level, 100) / 100.0;
            // A step: a level holds until the next reading.
            if (!polyline.isEmpty())
                polyline << QPointF(x, polyline.last().y());
            polyline << QPointF(x, y);
        }
        // Carries the part's last level on to the right edge, as its last reading may be older
        // than that of another part. `last` is valid here because parts without points were
        // skipped.
        polyline << QPointF(area.right(), polyline.last().y());
        painter.setPen(QPen(partColour(part), 2));
        painter.drawPolyline(polyline);
    }
}

void FleetFilter::setSearch(const QString& text) {
    search_ = text.trimmed();
    invalidateFilter();
}

void FleetFilter::setTag(const QString& tag) {
    tag_ = tag;
    invalidateFilter();
}

// A row has to pass both the tag and the search; an empty one lets everything through. The tag is
// the item data built in refillTags, and its prefix decides which column is compared.
bool FleetFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const QAbstractItemModel* source = sourceModel();
    if (!tag_.isEmpty()) {
        const int column = tag_.startsWith(QLatin1String("site:")) ? SiteColumn : LocationColumn;
        // Takes everything after the first colon, so a site that has a colon itself survives:
        // "site:A:B" compares with "A:B". The match is exact, case included.
        if (source->index(row, column, parent).data().toString() != tag_.section(QLatin1Char(':'), 1))
            return false;
    }
    if (search_.isEmpty())
        return true;
    // Searches the texts as shown, so words of the current language, ages, levels and page counts
    // match as well as names.
    for (int column = 0; column < ColumnCount; ++column)
        if (source->index(row, column, parent).data().toString().contains(search_, Qt::CaseInsensitive))
            return true;
    return false;
}

// Creates the model and filter first, then the widgets, then the connections, and calls
// retranslate() near the end, because that writes to nearly every widget made before it. The
// service and the notifier are held by reference and must outlive the window.
FleetWindow::FleetWindow(fleet::FleetService& service, Language language, Notifier& notifier,
                         fleet::Calendar& calendar, QWidget* parent)
    : QMainWindow(parent), service_(service), texts_(&tables_[language]), notifier_(notifier),
      calendar_(calendar) {
    setObjectName(QStringLiteral("fleetWindow"));
    model_ = new FleetTableModel(*texts_, this);
    filter_ = new FleetFilter(this);
    filter_->setSourceModel(model_);
    // Sorting on the shown text would put "100 %" before "20 %"; SortRole hands over numbers and
    // times instead.
    filter_->setSortRole(SortRole);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    searchLabel_ = new QLabel(central);
    search_ = new QLineEdit(central);
    search_->setObjectName(QStringLiteral("fleetSearch"));
    search_->setClearButtonEnabled(true);
    searchLabel_->setBuddy(search_);
    tags_ = new QComboBox(central);
    tags_->setObjectName(QStringLiteral("fleetTags"));
    tagLabel_ = new QLabel(central);
    tagLabel_->setBuddy(tags_);
    poll_ = new QPushButton(central);
    poll_->setObjectName(QStringLiteral("fleetPollNow"));
    pageCount_ = new QPushButton(central);
    pageCount_->setObjectName(QStringLiteral("fleetReadPageCount"));
    // Stays off until a printer with an address is chosen; updatePageCountAction() decides from
    // then on.
    pageCount_->setEnabled(false);
    settingsButton_ = new QPushButton(central);
    settingsButton_->setObjectName(QStringLiteral("fleetSettingsButton"));
    notifications_ = new QCheckBox(central);
    notifications_->setObjectName(QStringLiteral("fleetNotifications"));
    // Set before the toggled signal is connected, so this start value is not reported as a changed
    // setting.
    notifications_->setChecked(true);
    bar->addWidget(searchLabel_);
    bar->addWidget(search_, 1);
    bar->addWidget(tagLabel_);
    bar->addWidget(tags_);
    bar->addWidget(poll_);
    bar->addWidget(pageCount_);
    bar->addWidget(notifications_);
    bar->addWidget(settingsButton_);
    layout->addLayout(bar);
    auto* scanBar = new QHBoxLayout;
    scanLabel_ = new QLabel(central);
    scanRange_ = new QLineEdit(central);
    scanRange_->setObjectName(QStringLiteral("fleetScanRange"));
    scanLabel_->setBuddy(scanRange_);
    scan_ = new QPushButton(central);
    scan_->setObjectName(QStringLiteral("fleetScan"));
    scanBar->addWidget(scanLabel_);
    scanBar->addWidget(scanRange_, 1);
    scanBar->addWidget(scan_);
    scanBar->addStretch(2);
    layout->addLayout(scanBar);

    auto* split = new QSplitter(Qt::Horizontal, central);
    table_ = new QTableView(split);
    table_->setObjectName(QStringLiteral("fleetTable"));
    table_->setModel(filter_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(ConditionColumn, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // Stretches the section that is last on screen. After the move below that is the pages column,
    // not the last-seen one. Moving changes only the visual place, so Column values still name the
    // same columns.
    table_->horizontalHeader()->setStretchLastSection(true);
    // The age beside the state it belongs to, in view before the supplies' columns.
    table_->horizontalHeader()->moveSection(LastSeenColumn, StateColumn + 1);
    // One delegate serves all four columns. The view does not take ownership of it, so the table
    // is made its parent.
    auto* bars = new LevelBarDelegate(table_);
    for (int column : {KColumn, CColumn, MColumn, YColumn})
        table_->setItemDelegateForColumn(column, bars);

    auto* side = new QWidget(split);
    auto* sideLayout = new QVBoxLayout(side);
    historyTitle_ = new QLabel(side);
    // Shows a printer's name as typed, even if it looks like markup. The status line does the same
    // for messages.
    historyTitle_->setTextFormat(Qt::PlainText);
    historyTitle_->setWordWrap(true);
    chart_ = new HistoryChart(*texts_, side);
    chart_->setObjectName(QStringLiteral("fleetChart"));
    episodesLabel_ = new QLabel(side);
    episodes_ = new QListWidget(side);
    episodes_->setObjectName(QStringLiteral("fleetEpisodes"));
    episodesLabel_->setBuddy(episodes_);
    sideLayout->addWidget(historyTitle_);
    sideLayout->addWidget(chart_);
    sideLayout->addWidget(episodesLabel_);
    sideLayout->addWidget(episodes_, 1);
    split->addWidget(table_);
    split->addWidget(side);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    setCentralWidget(central);
    status_ = new QLabel(this);
    status_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(status_, 1);
    // Each call puts the second widget right after the first, so the chain is built from front to
    // back; a new control has to be linked in at its place.
    setTabOrder(search_, tags_);
    setTabOrder(tags_, poll_);
    setTabOrder(poll_, pageCount_);
    setTabOrder(pageCount_, notifications_);
    setTabOrder(notifications_, settingsButton_);
    setTabOrder(settingsButton_, scanRange_);
    setTabOrder(scanRange_, scan_);
    setTabOrder(scan_, table_);
    setTabOrder(table_, episodes_);

    auto* find = new QAction(this);
    find->setShortcut(QKeySequence::Find);
    connect(find, &QAction::triggered, search_, [this] { search_->setFocus(Qt::ShortcutFocusReason); });
    addAction(find);

    connect(search_, &QLineEdit::textChanged, filter_, &FleetFilter::setSearch);
    connect(tags_, &QComboBox::currentIndexChanged, this,
            [this](int index) { filter_->setTag(tags_->itemData(index).toString()); });
    connect(settingsButton_, &QPushButton::clicked, this, &FleetWindow::openSettings);
    connect(scan_, &QPushButton::clicked, this, &FleetWindow::scanOrStop);
    // Return only starts a scan. Stopping one is left to the button.
    connect(scanRange_, &QLineEdit::returnPressed, this, [this] {
        if (scanning_.isEmpty())
            scanOrStop();
    });
    connect(&service_, &fleet::FleetService::scanFinished, this, &FleetWindow::showScanEnd);
    auto* settingsKey = new QAction(this);
    settingsKey->setShortcut(QKeySequence::Preferences);
    connect(settingsKey, &QAction::triggered, this, &FleetWindow::openSettings);
    addAction(settingsKey);
    // Fires for a click and for setNotificationsOn(), but not for applySettings(), which blocks
    // it.
    connect(notifications_, &QCheckBox::toggled, this, [this](bool on) {
        settings_.notifications = on;
        emit settingsChanged(settings_);
    });
    connect(poll_, &QPushButton::clicked, this, [this] { service_.roundNow(); });
    // The same on the selected row's context menu (right click, the menu key).
    pageCountAction_ = new QAction(table_);
    pageCountAction_->setObjectName(QStringLiteral("fleetReadPageCountAction"));
    pageCountAction_->setEnabled(false);
    table_->addAction(pageCountAction_);
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(pageCount_, &QPushButton::clicked, this, &FleetWindow::readPageCount);
    connect(pageCountAction_, &QAction::triggered, this, &FleetWindow::readPageCount);
    connect(&service_, &fleet::FleetService::pageCountRead, this, &FleetWindow::showPageCount);
    connect(model_, &FleetTableModel::tagsEdited, this,
            [this](const QString& serial, const fleet::Tags& tags) { service_.setTags(serial, tags); });
    // The view's index counts rows of the filter, so it is mapped to the source before the model
    // is asked for the printer.
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) {
        const QModelIndex source = filter_->mapToSource(index);
        if (const fleet::FleetPrinter* p = model_->printerAt(source.row()))
            emit connectRequested(p->address, p->serial);
    });
    // The selection model comes into being with setModel(), so this has to follow it; another
    // setModel() later would bring a new selection model without this connection.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChanged(); });
    connect(&service_, &fleet::FleetService::snapshotReady, this, &FleetWindow::showSnapshot);
    connect(&service_, &fleet::FleetService::historyReady, this, &FleetWindow::showHistory);
    connect(&service_, &fleet::FleetService::failed, this,
            [this](const QString& message) { status_->setText(message); });
    // Moves the ages on every 15 seconds between snapshots, without asking the service for
    // anything.
    ages_ = new QTimer(this);
    ages_->setInterval(15000);
    connect(ages_, &QTimer::timeout, this, [this] { model_->setNow(calendar_.nowUtc()); });
    ages_->start();
    retranslate();
    // Wide enough for every column beside the history on a common screen (a window manager keeps a
    // window inside a smaller one).
    resize(1480, 680);
    split->setSizes({1160, 320});
}

// Choosing the current language again does nothing. Otherwise the model and chart get the new
// table before retranslate(), because the column widths set there are measured from the model's
// captions.
void FleetWindow::setLanguage(Language language) {
    const StringTable* chosen = &tables_[language];
    if (chosen == texts_)
        return;
    texts_ = chosen;
    model_->setTexts(*texts_);
    chart_->setTexts(*texts_);
    retranslate();
    showStatusLine();
    if (!shownSerial_.isEmpty()) {
        selectionChanged(); // the title, and the episodes with their "now"
    }
}

// Every column in view at once: widths from the longest text a column usually holds (in either
// language), not from its rows, which would cost a measuring pass over the fleet at every round.
void FleetWindow::fitColumns() {
    const QFontMetrics metrics(table_->font());
    QHeaderView* header = table_->horizontalHeader();
    const int padding = metrics.averageCharWidth() + 10; // the cell's margins, the sort arrow
    // A level bar keeps the width it always had, so that a low level still shows.
    const struct {
        int column;
        int characters;
    } widths[] = {
        {ConditionColumn, 14}, {NameColumn, 12},   {LocationColumn, 9}, {SiteColumn, 6},
        {AddressColumn, 14},   {SerialColumn, 13}, {StateColumn, 12},   {KColumn, 12},
        {CColumn, 12},         {MColumn, 12},      {YColumn, 12},       {PrintheadsColumn, 14},
        {PagesColumn, 18},
    };
    for (const auto& w : widths) {
        // The caption is measured in the current language, so a long heading widens its column.
        const QString caption = filter_->headerData(w.column, Qt::Horizontal).toString();
        // With an average character of 7 pixels the padding is 17, so the name column gets 12 * 7
        // + 17 = 101 pixels, or more if its caption is wider than 84.
        header->resizeSection(w.column, std::max(w.characters * metrics.averageCharWidth(),
                                                 metrics.horizontalAdvance(caption)) +
                                            padding);
    }
}

// Every text that does not come with a snapshot or a history.
void FleetWindow::retranslate() {
    setWindowTitle(text("Fleet_WindowTitle"));
    searchLabel_->setText(text("Fleet_Search"));
    search_->setPlaceholderText(text("Fleet_SearchHint"));
    search_->setAccessibleName(plainText("Fleet_Search"));
    tagLabel_->setText(text("Fleet_TagFilter"));
    tags_->setAccessibleName(plainText("Fleet_TagFilter"));
    poll_->setText(text("Fleet_PollNow"));
    poll_->setShortcut(QKeySequence::Refresh); // the text's own Alt key must not replace F5
    pageCount_->setText(text("Fleet_ReadPageCount"));
    pageCount_->setAccessibleDescription(text("Fleet_ReadPageCountHint"));
    pageCount_->setToolTip(text("Fleet_ReadPageCountHint"));
    pageCountAction_->setText(text("Fleet_ReadPageCount"));
    notifications_->setText(text("Fleet_Notifications"));
    settingsButton_->setText(text("Fleet_Settings"));
    scanLabel_->setText(text("Fleet_ScanRange"));
    scanRange_->setPlaceholderText(text("Fleet_ScanRangeHint"));
    scanRange_->setAccessibleName(plainText("Fleet_ScanRange"));
    scanRange_->setAccessibleDescription(text("Fleet_ScanRangeHint"));
    // A change of language during a scan must leave the button as the one that stops it.
    scan_->setText(scanning_.isEmpty() ? text("Fleet_Scan") : text("Fleet_StopScan"));
    table_->setAccessibleName(text("Fleet_WindowTitle"));
    // With a printer chosen, the title holds its name and is written by selectionChanged()
    // instead.
    if (shownSerial_.isEmpty())
        historyTitle_->setText(text("Fleet_HistoryNone"));
    episodesLabel_->setText(text("Fleet_Episodes"));
    episodes_->setAccessibleName(plainText("Fleet_Episodes"));
    // The entries contain translated words around the tags, so the list is rebuilt; the choice is
    // kept.
    refillTags();
    fitColumns();
}

// Spreads the settings to the check box, the model and the service. It does not emit
// settingsChanged, so a caller acting for the operator has to do that itself, as openSettings()
// does.
void FleetWindow::applySettings(const fleet::FleetWindowSettings& settings) {
    settings_ = settings;
    // Without the blocker, setChecked() would run the toggled handler and report settings just
    // received as a change.
    const QSignalBlocker quiet(notifications_);
    notifications_->setChecked(settings.notifications);
    model_->setThresholds(settings.fleet.thresholds);
    service_.setSettings(settings.fleet);
}

void FleetWindow::openSettings() {
    // The open dialog is found as a child of this window. It deletes itself after closing, and
    // from then on a new one can be opened.
    if (findChild<FleetSettingsDialog*>())
        return; // one at a time
    auto* dialog = new FleetSettingsDialog(*texts_, settings_.fleet, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close waits for the event loop, so the boxes can still be read here.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Starts from the settings as they are at OK, so what the dialog does not show, such as
        // the notifications switch, keeps its current value.
        fleet::FleetWindowSettings changed = settings_;
        changed.fleet = dialog->settings(settings_.fleet);
        // OK without a change neither reaches the service nor is reported.
        if (changed == settings_)
            return;
        applySettings(changed);
        emit settingsChanged(settings_);
    });
    // Returns at once while the dialog blocks this window; the result comes through the handler
    // above.
    dialog->open();
}

// One button for both actions, told apart by scanning_. Cancelling does not clear it: the window
// counts as scanning until the service reports the end to showScanEnd().
void FleetWindow::scanOrStop() {
    if (!scanning_.isEmpty()) {
        service_.cancelScan();
        return;
    }
    const QString typed = scanRange_->text().trimmed();
    // Stays empty when nothing was typed, and the service is then called without a range. Text
    // that does not parse stops here, before any scan state is set.
    std::optional<fleet::AddressRange> range;
    if (!typed.isEmpty()) {
        const auto parsed = fleet::parseRange(typed);
        if (!std::holds_alternative<fleet::AddressRange>(parsed)) {
            status_->setText(text("Fleet_BadRange").arg(typed));
            scanRange_->setFocus(Qt::OtherFocusReason);
            return;
        }
        range = std::get<fleet::AddressRange>(parsed);
    }
    // Holds the words for the messages and also marks the scan as running, so it must not be
    // empty.
    scanning_ = typed.isEmpty() ? text("Fleet_ScanSubnet") : typed;
    scan_->setText(text("Fleet_StopScan"));
    scanRange_->setEnabled(false);
    status_->setText(text("Fleet_Scanning").arg(scanning_));
    // Called last, so that a scanFinished arriving at once would find the state and captions
    // already set and could undo them.
    service_.scan(range);
}

void FleetWindow::showScanEnd(int found, int joined, bool cancelled) {
    // Copied before the clearing, because the closing message still names what was scanned.
    const QString what = scanning_;
    scanning_.clear();
    scan_->setText(text("Fleet_Scan"));
    scanRange_->setEnabled(true);
    status_->setText(
        text(cancelled ? "Fleet_ScanStopped" : "Fleet_ScanDone").arg(what).arg(found).arg(joined));
}

void FleetWindow::settingsNotSaved(const QString& reason) {
    status_->setText(text("Fleet_SettingsNotSaved").arg(reason));
}

bool FleetWindow::notificationsOn() const {
    return notifications_->isChecked();
}

// Passes through the toggled handler, so a real change updates settings_ and emits
// settingsChanged. Setting the value it already has does nothing.
void FleetWindow::setNotificationsOn(bool on) {
    notifications_->setChecked(on);
}

void FleetWindow::showSnapshot(const fleet::FleetSnapshot& snapshot,
                               const QList<fleet::FleetChange>& changes) {
    // The reset below drops the table's selection, and the printer may sit in another row of the
    // new list, so it is remembered by serial.
    const QString selected = shownSerial_;
    model_->setPrinters(snapshot.printers, calendar_.nowUtc());
    // Sorts again by the column and direction the header shows, which keeps the operator's choice
    // over each snapshot.
    table_->sortByColumn(table_->horizontalHeader()->sortIndicatorSection(),
                         table_->horizontalHeader()->sortIndicatorOrder());
    refillTags();
    // rowOf counts rows of the model and the table those of the filter, hence the mapping below. A
    // chosen printer that has left the list is not replaced by another; the first row is taken
    // only when none was ever chosen.
    const int row = selected.isEmpty() ? -1 : model_->rowOf(selected);
    if (row >= 0)
        table_->selectRow(filter_->mapFromSource(model_->index(row, 0)).row());
    else if (selected.isEmpty() && filter_->rowCount() > 0)
        table_->selectRow(0); // the worst printer's history until the operator chooses another
    // Kept so that the status line can be written again after a change of language.
    lastSnapshot_ = snapshot;
    showStatusLine();
    updatePageCountAction();
    // Comes after the model has the new printers, because notify() looks up their names there.
    for (const fleet::FleetChange& change : changes)
        notify(change);
    // The history is asked for again only when the snapshot brought changes, and covers the last
    // 30 days.
    if (!shownSerial_.isEmpty() && !changes.isEmpty())
        service_.requestHistory(shownSerial_, calendar_.nowUtc().addDays(-30));
}

void FleetWindow::refillTags() {
    // The choice is remembered by its data, for example "site:North", since the caption changes
    // with the language.
    const QString chosen = tags_->currentData().toString();
    // Sets, so a tag shared by many printers gives one entry. Printers without a tag add none. The
    // rows come from the model and not the filter, or choosing one tag would remove the others
    // from the list.
    QSet<QString> sites, locations;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const fleet::FleetPrinter* p = model_->printerAt(row);
        if (!p->site.isEmpty())
            sites.insert(p->site);
        if (!p->location.isEmpty())
            locations.insert(p->location);
    }
    const QSignalBlocker quiet(tags_); // refilling is no choice of the operator's
    tags_->clear();
    // The empty data is what FleetFilter reads as no tag at all.
    tags_->addItem(text("Fleet_AllPrinters"), QString());
    QStringList sorted = sites.values();
    sorted.sort(Qt::CaseInsensitive);
    for (const QString& site : sorted)
        tags_->addItem(text("Fleet_SiteTag").arg(site), QStringLiteral("site:") + site);
    sorted = locations.values();
    sorted.sort(Qt::CaseInsensitive);
    for (const QString& location : sorted)
        tags_->addItem(text("Fleet_LocationTag").arg(location), QStringLiteral("location:") + location);
    const int again = tags_->findData(chosen);
    tags_->setCurrentIndex(again >= 0 ? again : 0);
    // The chosen tag is gone from the fleet. The box falls back to all printers, but its signals
    // are blocked, so the filter has to be told directly or it would go on hiding rows.
    if (again < 0)
        filter_->setTag(QString());
}

// Also runs when the current row vanishes, as in a model reset. The index is then invalid,
// printerAt gives null, and the printer shown so far stays with its history.
void FleetWindow::selectionChanged() {
    const QModelIndex current = filter_->mapToSource(table_->currentIndex());
    const fleet::FleetPrinter* p = model_->printerAt(current.row());
    if (!p)
        return;
    // Set before the request, because showHistory() drops answers whose serial differs from it.
    shownSerial_ = p->serial;
    updatePageCountAction();
    // Both values go into one arg() call, so a "%2" inside a printer's name is not taken for a
    // placeholder.
    historyTitle_->setText(text("Fleet_HistoryOf").arg(p->name.isEmpty() ? p->serial : p->name, p->address));
    service_.requestHistory(p->serial, calendar_.nowUtc().addDays(-30));
}

void FleetWindow::showStatusLine() {
    const fleet::FleetSnapshot& snapshot = lastSnapshot_;
    int silent = 0;
    for (const fleet::FleetPrinter& p : snapshot.printers)
        silent += p.condition() == fleet::Condition::NotAnswering ? 1 : 0;
    QString line =
        text("Fleet_Status").arg(snapshot.printers.size()).arg(silent).arg(snapshot.openAlerts.size());
    // A fault takes the place of the counts, it is not added to them.
    if (snapshot.fault)
        line = snapshot.fault->message();
    status_->setText(line);
}

// Falls back to the serial both for a printer without a name and for one not in the list, where
// rowOf gives -1 and printerAt null.
QString FleetWindow::printerName(const QString& serial) const {
    const fleet::FleetPrinter* p = model_->printerAt(model_->rowOf(serial));
    return p && !p->name.isEmpty() ? p->name : serial;
}

// Keeps the button and the menu entry alike. Both need a listed printer with an address and no
// read in progress, for whichever printer that read is.
void FleetWindow::updatePageCountAction() {
    const fleet::FleetPrinter* p = model_->printerAt(model_->rowOf(shownSerial_));
    const bool can = p && !p->address.isEmpty() && pageCountSerial_.isEmpty();
    pageCount_->setEnabled(can);
    pageCountAction_->setEnabled(can);
}

void FleetWindow::readPageCount() {
    if (shownSerial_.isEmpty() || !pageCountSerial_.isEmpty())
        return;
    // Marks the read as running before the service is called. The operator may choose another
    // printer meanwhile; the answer is matched with this serial, not with the selection.
    pageCountSerial_ = shownSerial_;
    updatePageCountAction();
    status_->setText(text("Fleet_PageCountReading").arg(printerName(pageCountSerial_)));
    service_.readPageCount(pageCountSerial_);
}

void FleetWindow::showPageCount(const QString& serial, qint64 pages, const QString& failure) {
    // Only the awaited answer ends the waiting state; one for another serial leaves the buttons
    // off.
    if (serial == pageCountSerial_)
        pageCountSerial_.clear();
    updatePageCountAction();
    // A negative count means failure, and `failure` is shown only then. A count of 0 is a valid
    // result.
    status_->setText(pages >= 0 ? text("Fleet_PageCountDone").arg(printerName(serial)).arg(pages)
                                : text("Fleet_PageCountFailed").arg(printerName(serial), failure));
}

void FleetWindow::showHistory(const fleet::PrinterHistory& history) {
    if (history.serial != shownSerial_)
        return; // an answer for a printer no longer chosen
    chart_->setReadings(history.supplies);
    episodes_->clear();
    // Walks from the end, so the last episode of the history stands at the top. One without a
    // valid end is still going on and gets the word for now, and a state without a text shows its
    // number.
    for (auto it = history.episodes.crbegin(); it != history.episodes.crend(); ++it)
        episodes_->addItem(QStringLiteral("%1 – %2  %3")
                               .arg(it->start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                    it->end.isValid()
                                        ? it->end.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                        : text("Fleet_Now"),
                                    it->stateText.isEmpty() ? QString::number(it->state) : it->stateText));
}

// The same text serves a raised and a cleared alert; the summary in notify() tells them apart. A
// printer that does not answer has no part to name, so its text takes no subject.
QString FleetWindow::alertText(const fleet::Alert& alert) const {
    switch (alert.kind) {
    case fleet::AlertKind::ErrorState:
        return text("Fleet_AlertErrorState").arg(alert.subject);
    case fleet::AlertKind::LowLevel:
        return text("Fleet_AlertLowLevel").arg(alert.subject);
    case fleet::AlertKind::CartridgeNotOk:
        return text("Fleet_AlertCartridge").arg(alert.subject);
    case fleet::AlertKind::PrintheadNotOk:
        return text("Fleet_AlertPrinthead").arg(alert.subject);
    case fleet::AlertKind::NotAnswering:
        return text("Fleet_AlertNotAnswering");
    }
    return {};
}

void FleetWindow::notify(const fleet::FleetChange& change) {
    if (!notificationsOn())
        return;
    // Changes other than a raised or cleared alert pass without a notification. They still count
    // in showSnapshot(), where any change reloads the history.
    if (change.kind != fleet::FleetChange::Kind::AlertRaised &&
        change.kind != fleet::FleetChange::Kind::AlertCleared)
        return;
    QString printer = change.serial;
    const int row = model_->rowOf(change.serial);
    // The name comes from the model, already filled with the new snapshot; without one the serial
    // set above stays.
    if (const fleet::FleetPrinter* p = model_->printerAt(row); p && !p->name.isEmpty())
        printer = p->name;
    const QString what = alertText(change.alert);
    const QString summary = change.kind == fleet::FleetChange::Kind::AlertRaised
                                ? text("Fleet_NotifyRaised").arg(printer)
                                : text("Fleet_NotifyCleared").arg(printer);
    // The address is taken from the change itself, so it is there even when the printer is not in
    // the model.
    notifier_.notify(summary, QStringLiteral("%1 (%2)").arg(what, change.address));
}

} // namespace fleetwindow
