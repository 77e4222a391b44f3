#pragma once

// The fleet as a table: one row per printer, worst first unless sorted otherwise. Ages are
// counted from `now`, which the window moves on; the operator's tags are editable in place and
// leave as tagsEdited, never written here.

#include "fleet/FleetPrinter.h"
#include "fleet/FleetRegistry.h"
#include "resources/LangRes.h"

#include <QAbstractTableModel>
#include <QDateTime>

namespace fleetwindow {

enum Column {
    ConditionColumn,
    NameColumn,
    LocationColumn,
    SiteColumn,
    AddressColumn,
    SerialColumn,
    StateColumn,
    KColumn,
    CColumn,
    MColumn,
    YColumn,
    PrintheadsColumn,
    PagesColumn,
    LastSeenColumn,
    ColumnCount,
};

// Roles beyond Qt's: the value a column sorts by, and a level bar's value and health.
enum Role {
    SortRole = Qt::UserRole + 1,
    LevelRole,  // int 0..100, or invalid
    HealthRole, // "ok", "low", "bad", "unknown"
};

// The age of a time as the window's language says it ("3 min ago"); "never" for a null time.
QString ageText(const StringTable& texts, const QDateTime& then, const QDateTime& now);

class FleetTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    FleetTableModel(const StringTable& texts, QObject* parent = nullptr);

    void setPrinters(const QList<fleet::FleetPrinter>& printers, const QDateTime& now);
    void setNow(const QDateTime& now); // ages only
    // Another language: every cell and header again.
    void setTexts(const StringTable& texts);
    void setThresholds(const fleet::Thresholds& thresholds) { thresholds_ = thresholds; }
    const fleet::FleetPrinter* printerAt(int row) const;
    int rowOf(const QString& serial) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void tagsEdited(const QString& serial, const fleet::Tags& tags);

private:
    QString text(const char* key) const { return texts_->GetString(QString::fromLatin1(key)); }
    QString conditionText(fleet::Condition condition) const;
    QVariant display(const fleet::FleetPrinter& p, int column) const;

    const StringTable* texts_;
    QList<fleet::FleetPrinter> printers_;
    QDateTime now_;
    fleet::Thresholds thresholds_;
};

} // namespace fleetwindow
