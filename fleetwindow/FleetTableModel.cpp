/*
 * Serves a list of printers to Qt views and turns each field into a text, a sort value, a level or
 * a health word, depending on the role asked for. setPrinters replaces the whole list under a
 * model reset, while setNow only moves the clock that ages are counted from. An edit goes through
 * setData into the held row at once and then out as a signal. The texts come from a string table
 * held by pointer, so that table must outlive the model or be replaced through setTexts.
 */
#include "fleetwindow/FleetTableModel.h"

namespace fleetwindow {

namespace {

// Indexed by Column, so the order must follow the enum. A column added there without a key here
// compiles and leaves a null pointer at the end.
const char* const HeaderKeys[ColumnCount] = {
    "Fleet_ColumnCondition", "Fleet_ColumnName",     "Fleet_ColumnLocation", "Fleet_ColumnSite",
    "Fleet_ColumnAddress",   "Fleet_ColumnSerial",   "Fleet_ColumnState",    "Fleet_ColumnK",
    "Fleet_ColumnC",         "Fleet_ColumnM",        "Fleet_ColumnY",        "Fleet_ColumnPrintheads",
    "Fleet_ColumnPages",     "Fleet_ColumnLastSeen",
};

// Relies on K, C, M and Y standing side by side in the enum; column - KColumn is then the
// cartridge's index, 0 to 3.
bool isLevel(int column) {
    return column >= KColumn && column <= YColumn;
}

} // namespace

// A unit is kept until two of the next larger one have passed, and the division drops the rest:
// 119 s stays in seconds, 120 s gives 2 minutes, 7199 s gives 119 minutes, 7200 s gives 2 hours.
QString ageText(const StringTable& texts, const QDateTime& then, const QDateTime& now) {
    if (!then.isValid())
        return texts.GetString(QStringLiteral("Fleet_Never"));
    // A time later than `now` counts as 0 seconds old instead of giving a negative age.
    const qint64 s = qMax<qint64>(0, then.secsTo(now));
    if (s < 120)
        return texts.GetString(QStringLiteral("Fleet_AgeSeconds")).arg(s);
    if (s < 2 * 3600)
        return texts.GetString(QStringLiteral("Fleet_AgeMinutes")).arg(s / 60);
    if (s < 2 * 86400)
        return texts.GetString(QStringLiteral("Fleet_AgeHours")).arg(s / 3600);
    return texts.GetString(QStringLiteral("Fleet_AgeDays")).arg(s / 86400);
}

FleetTableModel::FleetTableModel(const StringTable& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(&texts) {}

void FleetTableModel::setTexts(const StringTable& texts) {
    texts_ = &texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // With no rows the lower corner would be row -1, an invalid index, so the signal is sent only
    // for a filled table.
    if (!printers_.isEmpty())
        emit dataChanged(index(0, 0), index(int(printers_.size()) - 1, ColumnCount - 1));
}

void FleetTableModel::setPrinters(const QList<fleet::FleetPrinter>& printers, const QDateTime& now) {
    // A reset makes views drop their selection and current cell. A caller that wants to keep them
    // has to find the row again by its serial.
    beginResetModel();
    printers_ = printers;
    now_ = now;
    endResetModel();
}

void FleetTableModel::setNow(const QDateTime& now) {
    now_ = now;
    if (!printers_.isEmpty())
        emit dataChanged(index(0, LastSeenColumn), index(rowCount() - 1, LastSeenColumn));
}

// The pointer leads into printers_ and must not be kept past the next change of the list. A row
// out of range gives null, so the -1 of rowOf or of an invalid index can be passed straight in.
const fleet::FleetPrinter* FleetTableModel::printerAt(int row) const {
    return row >= 0 && row < printers_.size() ? &printers_[row] : nullptr;
}

int FleetTableModel::rowOf(const QString& serial) const {
    for (int i = 0; i < printers_.size(); ++i)
        if (printers_[i].serial == serial)
            return i;
    return -1;
}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(printers_.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString FleetTableModel::conditionText(fleet::Condition condition) const {
    switch (condition) {
    case fleet::Condition::Error:
        return text("Fleet_ConditionError");
    case fleet::Condition::Warning:
        return text("Fleet_ConditionWarning");
    case fleet::Condition::NotAnswering:
        return text("Fleet_ConditionNotAnswering");
    case fleet::Condition::Ok:
        return text("Fleet_ConditionOk");
    case fleet::Condition::NeverRead:
        return text("Fleet_ConditionNeverRead");
    }
    return {};
}

QVariant FleetTableModel::display(const fleet::FleetPrinter& p, int column) const {
    // Tested before each use of p.last below, which is empty until a reading exists.
    const bool read = p.last.has_value();
    switch (column) {
    case ConditionColumn:
        return conditionText(p.condition(thresholds_));
    case NameColumn:
        return p.name;
    case LocationColumn:
        return p.location;
    case SiteColumn:
        return p.site;
    case AddressColumn:
        return p.address;
    case SerialColumn:
        return p.serial;
    case StateColumn:
        if (!read || !p.last->state)
            return QStringLiteral("-");
        return p.last->stateText.isEmpty() ? QString::number(*p.last->state) : p.last->stateText;
    case PrintheadsColumn: {
        if (!read || !p.last->suppliesRead)
            return QStringLiteral("-");
        QStringList heads;
        for (const fleet::PrintheadReading& h : p.last->printheads)
            heads << h.name + QLatin1Char(' ') +
                         (!h.present ? text("Fleet_Missing")
                          : h.ok()   ? text("Fleet_HeadOk")
                                     : text("Fleet_Health").arg(h.health));
        return heads.join(QStringLiteral(", "));
    }
    case PagesColumn:
        if (!p.pageCount)
            return QStringLiteral("-");
        return QStringLiteral("%1 (%2)")
            .arg(*p.pageCount)
            .arg(p.pageCountAt.toLocalTime().date().toString(Qt::ISODate));
    case LastSeenColumn:
        // Silence comes before the last contact: while it lasts, the cell counts from its start.
        if (p.notAnsweringSince.isValid())
            return text("Fleet_NotAnsweringSince").arg(ageText(*texts_, p.notAnsweringSince, now_));
        return ageText(*texts_, p.lastSeen, now_);
    default:
        break;
    }
    // A missing cartridge has its own word; "?" stands for a level that is not known.
    if (isLevel(column)) {
        if (!read || !p.last->suppliesRead)
            return QStringLiteral("?");
        const fleet::CartridgeReading& c = p.last->cartridges[std::size_t(column - KColumn)];
        if (!c.present)
            return text("Fleet_Missing");
        return c.level ? QStringLiteral("%1 %").arg(*c.level) : QStringLiteral("?");
    }
    return {};
}

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1 and ends here with an empty answer.
    const fleet::FleetPrinter* p = printerAt(index.row());
    if (!p || index.column() >= ColumnCount)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const QVariant shown = display(*p, column);
        // A bare number does not say which colour it belongs to, so a screen reader gets the
        // column's caption in front.
        if (role == Qt::AccessibleTextRole && isLevel(column))
            return text(HeaderKeys[column]) + QStringLiteral(": ") + shown.toString();
        return shown;
    }
    case Qt::EditRole:
        if (column == NameColumn || column == LocationColumn || column == SiteColumn)
            return display(*p, column);
        return {};
    case Qt::ToolTipRole:
        if (column == LastSeenColumn || column == ConditionColumn)
            return p->lastSeen.isValid() ? p->lastSeen.toLocalTime().toString(Qt::ISODate) : QVariant();
        if (column == StateColumn && p->last)
            return p->last->deviceId.left(200);
        return {};
    case SortRole:
        // Sorting uses raw values where the shown text would mislead: the condition by its enum
        // number, the last contact by its time and not by its worded age.
        switch (column) {
        case ConditionColumn:
            return int(p->condition(thresholds_));
        case LastSeenColumn:
            return p->lastSeen;
        case PagesColumn:
            // A count never read sorts as -1, below a real count of 0. Unknown levels are treated
            // the same way below.
            return p->pageCount ? QVariant(qlonglong(*p->pageCount)) : QVariant(qlonglong(-1));
        default:
            if (isLevel(column))
                return data(index, LevelRole).isValid() ? data(index, LevelRole) : QVariant(-1);
            return display(*p, column);
        }
    case LevelRole: {
        if (!isLevel(column) || !p->last || !p->last->suppliesRead)
            return {};
        const fleet::CartridgeReading& c = p->last->cartridges[std::size_t(column - KColumn)];
        return c.level ? QVariant(*c.level) : QVariant();
    }
    case HealthRole: {
        if (!isLevel(column) || !p->last || !p->last->suppliesRead)
            return QStringLiteral("unknown");
        const fleet::CartridgeReading& c = p->last->cartridges[std::size_t(column - KColumn)];
        // Tested before the level, so a cartridge that is both faulty and nearly empty is "bad".
        // The limit itself is not low: with a threshold of 10, a level of 10 is "ok" and 9 is
        // "low".
        if (!c.ok())
            return QStringLiteral("bad");
        if (c.level && *c.level < thresholds_.lowLevelPercent)
            return QStringLiteral("low");
        return QStringLiteral("ok");
    }
    default:
        return {};
    }
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return text(HeaderKeys[section]);
    return {};
}

Qt::ItemFlags FleetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    if (column == NameColumn || column == LocationColumn || column == SiteColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FleetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const fleet::FleetPrinter* p = printerAt(index.row());
    if (!p || role != Qt::EditRole)
        return false;
    // Starts from all three present tags and replaces one, so the signal carries the full set
    // whichever cell was edited.
    fleet::Tags tags{p->name, p->location, p->site};
    const QString typed = value.toString().trimmed();
    switch (index.column()) {
    case NameColumn:
        tags.name = typed;
        break;
    case LocationColumn:
        tags.location = typed;
        break;
    case SiteColumn:
        tags.site = typed;
        break;
    default:
        return false;
    }
    // The non-const access may detach the list from a copy that shares its data, so `p` must not
    // be used from here on.
    fleet::FleetPrinter& row = printers_[index.row()];
    row.name = tags.name;
    row.location = tags.location;
    row.site = tags.site;
    emit dataChanged(index, index);
    emit tagsEdited(row.serial, tags);
    return true;
}

} // namespace fleetwindow
