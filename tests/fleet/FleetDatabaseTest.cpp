// The fleet's database file: made from nothing, migrated from the previous schema, refused when
// it is not ours, and what survives a kill during a write and a full disk.

#include "fleet/FleetRegistry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <unistd.h>

using namespace fleet;

namespace {

// Covers opening a fleet file with FleetDatabase and reading it back through FleetRegistry. An
// optional DatabaseFault is the usual result, empty on success, so ASSERT_FALSE(db.open(file))
// means that the file opened. Each test works in a temporary folder of its own; files of another
// origin are written past FleetDatabase, by writeRaw or QFile. The last two tests run the separate
// writer process and compare the commits it reported on its output with the printers found in the
// file.
const QDateTime Seen = QDateTime(QDate(2027, 1, 1), QTime(9, 30), Qt::UTC);

// Runs `statements` on `file` through a connection of its own, as an earlier program would have.
void writeRaw(const QString& file, const QStringList& statements) {
    {
        // This inner block ends the lives of the handle and the query before removeDatabase below.
        // Qt warns that the connection is still in use if either outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        // ASSERT macros need a function that returns void, and a failure leaves this helper only,
        // not the test that called it.
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const QString& statement : statements)
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }
    // Connection names are shared by the whole process, so "raw" has to be released before the
    // next call can add it again.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

QStringList tables(FleetDatabase& db) {
    // The driver promises no order, so the names are sorted to compare with an alphabetical list.
    QStringList names = db.connection().tables();
    names.sort();
    return names;
}

TEST(FleetDatabase, IsMadeFromNothingWithItsFolder) {
    QTemporaryDir dir;
    // The subfolder does not exist in a fresh temporary directory, so open() has to make it before
    // SQLite can create the file.
    const QString file = dir.filePath(QStringLiteral("wRT84Ref/fleet.db"));
    FleetDatabase db;
    ASSERT_FALSE(db.open(file));
    EXPECT_EQ(db.schemaVersion(), FleetDatabase::SchemaVersion);
    EXPECT_EQ(tables(db), (QStringList{QStringLiteral("alerts"), QStringLiteral("page_counts"),
                                       QStringLiteral("pending_addresses"), QStringLiteral("printers"),
                                       QStringLiteral("state_episodes"), QStringLiteral("supply_readings")}));
    QSqlQuery mode(db.connection());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    // Ends the read, so that this statement holds nothing on the connection while the registry
    // writes.
    mode.finish();

    FleetRegistry registry(db);
    const auto joined =
        registry.join(QStringLiteral("SN1"), QStringLiteral("10.0.0.1"), Seen, JoinSource::Manual);
    // The streamed part is evaluated only when the assertion fails, so std::get<DatabaseFault>
    // runs only when the variant does hold a fault.
    ASSERT_TRUE(std::holds_alternative<JoinResult>(joined))
        << std::get<DatabaseFault>(joined).message().toStdString();
    db.close();
    FleetDatabase again; // opening a current file changes nothing
    ASSERT_FALSE(again.open(file));
    EXPECT_EQ(FleetRegistry(again).printers().size(), 1);
}

TEST(FleetDatabase, TheFirstSchemaIsMigratedWithItsPrintersAndTags) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fleet.db"));
    // The old file is built from the version 1 statements plus one row. user_version is the number
    // SQLite keeps in the file's header, and 1 marks the file as the previous schema.
    QStringList previous = FleetDatabase::schemaVersion1();
    previous
        << QStringLiteral(
               "INSERT INTO printers (serial, address, first_seen, last_seen, name, location, site, source) "
               "VALUES ('SN7', '10.0.0.7', '2026-03-01T10:00:00.000Z', '2026-12-31T23:00:00.000Z', "
               "'Reception', 'Floor 1', 'North', 'scan')")
        << QStringLiteral("PRAGMA user_version = 1");
    writeRaw(file, previous);

    FleetDatabase db;
    ASSERT_FALSE(db.open(file));
    EXPECT_EQ(db.schemaVersion(), 2);
    const std::optional<FleetPrinter> printer = FleetRegistry(db).printer(QStringLiteral("SN7"));
    ASSERT_TRUE(printer.has_value());
    EXPECT_EQ(printer->name, QStringLiteral("Reception"));
    EXPECT_EQ(printer->location, QStringLiteral("Floor 1"));
    EXPECT_EQ(printer->site, QStringLiteral("North"));
    EXPECT_EQ(printer->firstSeen, QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    // The old row has a last_seen time but no reading, so the migrated printer counts as never
    // read.
    EXPECT_FALSE(printer->last.has_value());
    EXPECT_EQ(printer->condition(), Condition::NeverRead);
    // The new tables work on the migrated file.
    EXPECT_FALSE(FleetRegistry(db).storePageCount(QStringLiteral("SN7"), 1234, Seen));
    EXPECT_EQ(FleetRegistry(db).printer(QStringLiteral("SN7"))->pageCount, 1234);
}

TEST(FleetDatabase, FilesThatAreNotOursAreRefusedAndLeftAlone) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray content; // empty: made by writeRaw with a newer schema
        DatabaseFault::Kind kind;
    };
    // The text is 30 bytes repeated 200 times, so 6000 bytes: well past the 100 bytes of an SQLite
    // header, so it is refused for its content and not for being short.
    const QList<Case> cases = {
        {"text file", QByteArray("serial,address\r\nSN1,10.0.0.1\r\n").repeated(200),
         DatabaseFault::Kind::NotADatabase},
        {"newer schema", QByteArray(), DatabaseFault::Kind::NewerSchema},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.content.isEmpty()) {
            writeRaw(file,
                     {QStringLiteral("CREATE TABLE future (x)"), QStringLiteral("PRAGMA user_version = 9")});
        } else {
            // The file is flushed and closed when `out` goes out of scope at the end of this
            // branch, before the bytes are read back below.
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The bytes are taken before open() and compared after it, so even a changed header or
        // journal mode in a refused file would show.
        const QByteArray before = in.readAll();
        in.close();
        FleetDatabase db;
        const std::optional<DatabaseFault> fault = db.open(file);
        ASSERT_TRUE(fault.has_value()) << c.name;
        EXPECT_EQ(fault->kind, c.kind) << c.name;
        EXPECT_TRUE(fault->message().contains(file)) << fault->message().toStdString();
        EXPECT_FALSE(db.isOpen());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), before) << c.name;
    }
}

TEST(FleetDatabase, AFolderThatCannotBeMadeIsNamed) {
    QTemporaryDir dir;
    // A plain file in the folder's place stops the folder from being made even for root, whom
    // missing write permission would not stop.
    QFile blocker(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FleetDatabase db;
    const QString file = dir.filePath(QStringLiteral("plain/fleet.db")); // a file where the folder should be
    const std::optional<DatabaseFault> fault = db.open(file);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->kind, DatabaseFault::Kind::CannotOpen);
    EXPECT_TRUE(fault->message().contains(file));
}

// Reads "committed N" lines from the writer until `count` commits were reported.
int waitForCommits(QProcess& writer, int count) {
    int last = 0;
    // Each wait lasts up to 30 seconds and also ends when the writer exits, so the result can be
    // below `count`; callers have to check it.
    while (last < count && writer.waitForReadyRead(30000)) {
        // Takes whole lines only; a half-received line stays in the buffer for the next round. All
        // waiting lines are drained, so the result can also be above `count`.
        while (writer.canReadLine()) {
            const QByteArray line = writer.readLine().trimmed();
            if (line.startsWith("committed "))
                last = line.mid(10).toInt();
        }
    }
    return last;
}

TEST(FleetDatabase, AKillDuringWritesKeepsEveryCommittedPrinter) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fleet.db"));
    // Three counts put the kill at different sizes of the file and its log. Every pass starts from
    // no file, because the end of the loop removes it.
    for (int commits : {1, 40, 200}) {
        QProcess writer;
        writer.start(QStringLiteral(FLEET_DB_WRITER), {file});
        ASSERT_TRUE(writer.waitForStarted());
        const int reported = waitForCommits(writer, commits);
        ASSERT_GE(reported, commits);
        ::kill(pid_t(writer.processId()), SIGKILL); // in the middle of the next transaction, most likely
        // Once the process is gone its file locks are released and the rest of its output can be
        // read.
        writer.waitForFinished();
        // Whatever came after the last line read was committed too, or not at all.
        const QByteArray rest = writer.readAllStandardOutput();
        int last = reported;
        for (const QByteArray& line : rest.split('\n'))
            if (line.startsWith("committed "))
                last = line.mid(10).toInt();

        FleetDatabase db;
        // The kill gave the writer no chance to close, so this open is also the recovery from the
        // write-ahead log it left.
        ASSERT_FALSE(db.open(file));
        QSqlQuery check(db.connection());
        ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
        const QList<FleetPrinter> printers = FleetRegistry(db).printers();
        EXPECT_GE(printers.size(), last);
        // The writer stores a printer, then its tags, and only then prints. A kill in between
        // leaves one printer more than reported: after "committed 40" the file may hold 40 or 41.
        EXPECT_LE(printers.size(), last + 1);
        db.close();
        QFile::remove(file);
        // The log and its index have to go with the file, or the next pass would start a new
        // database beside a stale log.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
    }
}

TEST(FleetDatabase, AFullDiskIsToldWithTheFileAndLosesNothingCommitted) {
    // A real file system that fills up: a small tmpfs in a mount namespace of its own (root).
    if (::geteuid() != 0 ||
        QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "needs root and mount namespaces";
    // The folder is only the mount point. The tmpfs exists in the child's namespace and vanishes
    // with it, so the file cannot be opened from here and the writer has to count what was kept.
    QTemporaryDir dir;
    // Each row carries 2000 characters of padding, so 512k is full after at most some 260 rows.
    const QString script = QStringLiteral("mount -t tmpfs -o size=512k tmpfs '%1' && exec '%2' '%1/fleet.db'")
                               .arg(dir.path(), QStringLiteral(FLEET_DB_WRITER));
    QProcess writer;
    writer.start(QStringLiteral("unshare"),
                 {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script});
    ASSERT_TRUE(writer.waitForFinished(120000));
    // Trimming drops the final line break; otherwise the last element would be empty and not the
    // "kept" line.
    const QList<QByteArray> lines = writer.readAllStandardOutput().trimmed().split('\n');
    ASSERT_GE(lines.size(), 3) << writer.readAllStandardError().toStdString();
    int committed = 0;
    for (const QByteArray& line : lines)
        if (line.startsWith("committed "))
            committed = line.mid(10).toInt();
    EXPECT_GT(committed, 10);
    // The writer ends with the fault line followed by the "kept" line, so the fault is the last
    // but one.
    const QByteArray fault = lines[lines.size() - 2];
    EXPECT_TRUE(fault.startsWith("fault " + QByteArray::number(int(DatabaseFault::Kind::DiskFull))))
        << fault.toStdString();
    EXPECT_TRUE(fault.contains("fleet.db")) << fault.toStdString();
    EXPECT_TRUE(fault.contains("full")) << fault.toStdString();
    ASSERT_TRUE(lines.last().startsWith("kept ")) << lines.last().toStdString();
    // At least, not exactly: when a printer is stored but its tags no longer fit, the file holds
    // one more than was reported.
    EXPECT_GE(lines.last().mid(5).toInt(), committed);
}

} // namespace
