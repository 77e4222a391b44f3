#pragma once

// The fleet window: every printer of the site in a table, worst first (error, warning, not
// answering, OK), cartridge levels as bars coloured by health, ages of the values; a search box
// and a tag filter; tags edited in place; one printer's history beside it (state episodes and a
// chart of its levels). It paints what the FleetService reports and never waits for a printer.
// Activating a row (double-click, Enter) asks the main window to connect to that printer.

#include "fleet/FleetService.h"
#include "fleet/FleetSettingsFile.h"
#include "fleetwindow/DesktopNotifier.h"
#include "fleetwindow/FleetTableModel.h"
#include "resources/LangRes.h"

#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;

namespace fleetwindow {

// The levels of one printer over time, K C M Y as lines; its accessible description says the
// latest of each in words.
class HistoryChart final : public QWidget {
    Q_OBJECT
public:
    explicit HistoryChart(const StringTable& texts, QWidget* parent = nullptr);
    void setReadings(const QList<fleet::SupplyReading>& readings);
    void setTexts(const StringTable& texts);
    // The points of one part's line, oldest first, for tests and the description.
    QList<QPair<QDateTime, int>> line(const QString& part) const;
    QSize sizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const StringTable* texts_;
    QList<fleet::SupplyReading> readings_;
};

// Rows matching the search text (any column's text) and the chosen tag ("site:" or "location:").
class FleetFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearch(const QString& text);
    void setTag(const QString& tag); // empty: every printer

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString search_;
    QString tag_;
};

class FleetWindow final : public QMainWindow {
    Q_OBJECT
public:
    FleetWindow(fleet::FleetService& service, Language language, Notifier& notifier,
                fleet::Calendar& calendar, QWidget* parent = nullptr);

    FleetTableModel& model() { return *model_; }
    QTableView& table() { return *table_; }
    HistoryChart& chart() { return *chart_; }
    // The main window's language changed: every text of the window in the new one.
    void setLanguage(Language language);
    // The kept settings (the launcher's file): to the service, the table and the switch.
    void applySettings(const fleet::FleetWindowSettings& settings);
    const fleet::FleetWindowSettings& settings() const { return settings_; }
    // "Settings..." (also Ctrl+,): the dialog, not modal to the rest of the program.
    void openSettings();
    void settingsNotSaved(const QString& reason);
    // The scan button: the range field's range (empty: the local subnet), or a stop while one runs.
    void scanOrStop();
    bool notificationsOn() const;
    void setNotificationsOn(bool on);

signals:
    void connectRequested(const QString& address, const QString& serial);
    // The operator changed a setting (the dialog's OK, the notification switch): to be kept.
    void settingsChanged(const fleet::FleetWindowSettings& settings);

private:
    QString text(const char* key) const { return texts_->GetString(QString::fromLatin1(key)); }
    // A label's text without its Alt-key marker: the name a screen reader says.
    QString plainText(const char* key) const { return text(key).remove(QLatin1Char('&')); }
    void retranslate();
    void fitColumns();
    void showStatusLine();
    void showSnapshot(const fleet::FleetSnapshot& snapshot, const QList<fleet::FleetChange>& changes);
    void showHistory(const fleet::PrinterHistory& history);
    void selectionChanged();
    void notify(const fleet::FleetChange& change);
    QString alertText(const fleet::Alert& alert) const;
    void refillTags();
    QString printerName(const QString& serial) const;
    // The selected printer's page count through the service; one read at a time.
    void readPageCount();
    void showPageCount(const QString& serial, qint64 pages, const QString& failure);
    void updatePageCountAction();
    void showScanEnd(int found, int joined, bool cancelled);

    fleet::FleetService& service_;
    LangRes tables_;
    const StringTable* texts_;
    Notifier& notifier_;
    fleet::Calendar& calendar_;
    FleetTableModel* model_;
    FleetFilter* filter_;
    QTableView* table_;
    QLabel* searchLabel_;
    QLabel* tagLabel_;
    QPushButton* poll_;
    QLabel* episodesLabel_;
    QLineEdit* search_;
    QComboBox* tags_;
    QPushButton* pageCount_;
    QPushButton* settingsButton_;
    QLabel* scanLabel_;
    QLineEdit* scanRange_;
    QPushButton* scan_;
    QString scanning_; // what the scan under way covers, in words; empty when none runs
    fleet::FleetWindowSettings settings_;
    QAction* pageCountAction_;
    QString pageCountSerial_; // the read under way
    QCheckBox* notifications_;
    QLabel* historyTitle_;
    HistoryChart* chart_;
    QListWidget* episodes_;
    QLabel* status_;
    QTimer* ages_;
    QString shownSerial_;
    fleet::FleetSnapshot lastSnapshot_; // for the status line in another language
};

} // namespace fleetwindow
