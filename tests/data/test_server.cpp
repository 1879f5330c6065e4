// The main database on a server: the address and database.conf, start-up failures, db init,
// the unique code under concurrent registration, the test window's hold on a subject,
// backups of a server, db copy both ways, and a lost connection.
#include "CliRun.h"
#include "HostPath.h"
#include "TestFolder.h"
#include "TestServer.h"
#include "backup/Backup.h"
#include "backup/BackupTexts.h"
#include "data/Database.h"
#include "data/DatabaseTexts.h"
#include "data/DbTransfer.h"
#include "data/MainSchema.h"
#include "data/PrivateFile.h"
#include "data/Registration.h"
#include "data/ServerUrl.h"
#include "data/Utf8.h"
#include "questionnaire/Totals.h"
#include "records/SubjectSearch.h"
#include "scoring/GroupSummary.h"
#include "scoring/XlsxExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#endif

namespace {
// Every row of the program's tables, rid included, NULL told apart from "".
QStringList dump(const QSqlDatabase& db)
{
    QStringList rows;
    for (const MainSchema::Table& t : MainSchema::tables()) {
        QStringList cols;
        for (const QString& c : t.columns)
            cols << Database::quoted(c);
        QSqlQuery q(db);
        if (!q.exec("SELECT " + cols.join(',') + " FROM " + Database::quoted(t.name) + " ORDER BY rid")) {
            rows << "error " + t.name;
            continue;
        }
        while (q.next()) {
            QStringList values{t.name};
            for (int i = 0; i < t.columns.size(); ++i)
                values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            rows << values.join('|');
        }
    }
    return rows;
}

QStringList dumpLocation(const QString& where)
{
    QString error;
    ScopedConnection c(DbLocation::fromText(where), &error);
    return c.isOpen() ? dump(c.db()) : QStringList{"unopened " + error};
}

QString scalarOn(const QString& url, const QString& sql)
{
    QString error;
    ScopedConnection c(DbLocation::fromText(url), &error);
    QSqlQuery q(c.db());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("error");
}

Registration::Subject subject(const QString& code)
{
    return {code, "F", "L", u("پسر"), "15", "10", "A", "1402/07/15", "10:00:00"};
}

// A server database of its own with the program's tables, for the tests that need a second one.
QString freshServerDatabase(const QString& suffix, bool withTables)
{
    QString error;
    const QString url = TestServer::extraDatabaseUrl(suffix, &error);
    if (url.isEmpty() || !TestServer::resetDatabase(url, &error))
        return QString();
    if (withTables) {
        ScopedConnection c(DbLocation::fromText(url), &error);
        if (!MainSchema::createOnServer(c.db(), &error))
            return QString();
    }
    return url;
}
} // namespace

class TestServerDb : public QObject {
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void configFileIsRead();
    void unusableConfigNeverFallsBackToTheFile_data();
    void unusableConfigNeverFallsBackToTheFile();

    void initCreatesTheProgramsTables();
    void initRefusesDifferingTables();
    void startUpNamesMissingTables();
    void secondSeatsRegistrationOfTheSameCodeIsRefused();
    void testWindowHoldIsOneSeatAtATime();
    void backupOfServerRestoresOnFileAndBack();
    void restoreIntoServerIsAllOrNothing();
    void copyRoundTripIsRowForRow();
    void copyRefusesNonEmptyDestination();
    void lostConnectionFailsTheActionOnly();
    void literalsAreStandardOnEveryConnection();
    void copyNamesTheSubjectItCannotCopy();
    void frozenServerFailsTheActionInBoundedTime();
};

void TestServerDb::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("display");
    QTest::newRow("host and port") << "postgresql://clinic@db.example:5433/registry" << true
                                   << "db.example:5433/registry";
    QTest::newRow("default port") << "postgres://clinic@server/registry" << true << "server/registry";
    QTest::newRow("socket folder") << "postgresql://clinic@/registry?host=/run/pg" << true << "/run/pg/registry";
    QTest::newRow("encoded socket") << "postgresql://clinic@%2Frun%2Fpg/registry" << true << "/run/pg/registry";
    QTest::newRow("ipv6") << "postgresql://clinic@[::1]:5432/registry?sslmode=require" << true << "::1:5432/registry";
    QTest::newRow("password in address") << "postgresql://clinic:secret@server/registry" << false << "";
    QTest::newRow("password parameter") << "postgresql://clinic@server/registry?password=x" << false << "";
    QTest::newRow("no database") << "postgresql://clinic@server" << false << "";
    QTest::newRow("bad port") << "postgresql://clinic@server:99999/registry" << false << "";
    QTest::newRow("unknown parameter") << "postgresql://clinic@server/registry?color=red" << false << "";
    QTest::newRow("not an address") << "/home/clinic/meravelDB.mdb" << false << "";
    // sslmode is one of libpq's six words: anything else would reach the connection string.
    for (const char* mode : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
        QTest::addRow("sslmode %s", mode)
            << QString("postgresql://clinic@server/registry?sslmode=") + mode << true << "server/registry";
    QTest::newRow("password smuggled in sslmode")
        << "postgresql://clinic@server/registry?sslmode=disable%20password=secret" << false << "";
    QTest::newRow("hostaddr smuggled in sslmode")
        << "postgresql://clinic@server/registry?sslmode=prefer%20hostaddr=192.0.2.1" << false << "";
    QTest::newRow("options smuggled in sslmode")
        << "postgresql://clinic@server/registry?sslmode=prefer%3Boptions=-cfoo=bar" << false << "";
    QTest::newRow("sslmode in capitals") << "postgresql://clinic@server/registry?sslmode=Require" << false << "";
    QTest::newRow("list of hosts") << "postgresql://clinic@a,b/registry" << false << "";
    QTest::newRow("control character in the user") << "postgresql://cl%0Ainic@server/registry" << false << "";
}

void TestServerDb::addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, display);
    ServerUrl url;
    QString error;
    QCOMPARE(ServerUrl::parse(text, &url, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains("secret"), qPrintable(error));
        return;
    }
    QCOMPARE(url.display(), display);
    // The address written back reads as the same server.
    ServerUrl again;
    QVERIFY(ServerUrl::parse(url.toString(), &again));
    QCOMPARE(again.display(), display);
    QCOMPARE(again.user, url.user);
    QCOMPARE(again.sslmode, url.sslmode);
}

void TestServerDb::configFileIsRead()
{
    TestFolder f;
    QVERIFY(f.isValid());
    QFile conf(f.file("database.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("# the clinic's server\n[other]\nurl=postgresql://x@elsewhere/nothing\n"
               "[database]\nurl = postgresql://clinic@db.example:5433/registry\nsslmode = verify-full\n");
    conf.close();
    const DbLocation loc = Database::mainLocation();
    QVERIFY(loc.isServer());
    QVERIFY2(loc.problem.isEmpty(), qPrintable(loc.problem));
    QCOMPARE(loc.server.display(), QStringLiteral("db.example:5433/registry"));
    QCOMPARE(loc.server.sslmode, QStringLiteral("verify-full"));
    // --database of the companion tool wins over the folder's choice for its command only.
    Database::setMainOverride("postgresql://a@b/c");
    QCOMPARE(Database::mainLocation().server.display(), QStringLiteral("b/c"));
    Database::setMainOverride(QString());
    QCOMPARE(Database::mainLocation().server.display(), QStringLiteral("db.example:5433/registry"));
}

void TestServerDb::unusableConfigNeverFallsBackToTheFile_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QString>("named");
    QTest::newRow("server not there") << QByteArray(
        "[database]\nurl=postgresql://clinic@/registry?host=/nonexistent-socket-folder\n")
                                      << "/nonexistent-socket-folder/registry";
    QTest::newRow("password in file") << QByteArray(
        "[database]\nurl=postgresql://clinic@server/registry\npassword=secret\n")
                                      << "database.conf";
    QTest::newRow("no url") << QByteArray("[database]\nsslmode=require\n") << "database.conf";
    QTest::newRow("password smuggled in sslmode")
        << QByteArray("[database]\nurl=postgresql://clinic@server/registry\nsslmode=prefer password=secret\n")
        << "database.conf";
    QTest::newRow("hostaddr smuggled in sslmode")
        << QByteArray("[database]\nurl=postgresql://clinic@/registry?host=/nonexistent-socket-folder\nsslmode=disable "
                      "hostaddr=127.0.0.1\n")
        << "database.conf";
}

void TestServerDb::unusableConfigNeverFallsBackToTheFile()
{
    QFETCH(QByteArray, conf);
    QFETCH(QString, named);
    TestFolder f;
    QVERIFY(f.isValid());
    QFile file(f.file("database.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(conf);
    file.close();
    // The seat's own file is there, but the registry is elsewhere: using it would split it.
    if (!QFile::exists(f.file("meravelDB.mdb")))
        QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", f.file("meravelDB.mdb")));
    QString error;
    QVERIFY(!Database::connection(DbFile::Main, &error).isOpen());
    QVERIFY2(error.startsWith(u(DatabaseText::ServerFailed)) || error.startsWith(u(DatabaseText::ConfigUnusable)),
             qPrintable(error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY2(!error.contains("secret"), qPrintable(error));
    // The companion tool refuses likewise, with the message on one line.
    const CliRun r = CliRun::run({"--folder", f.path(), "export"});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains(named), qPrintable(r.err));
}

void TestServerDb::literalsAreStandardOnEveryConnection()
{
    MERAVEL_REQUIRE_SERVER_URL();
    const QString url = freshServerDatabase("literals", true);
    QVERIFY(!url.isEmpty());
    // The database says backslashes escape; every connection of the program says otherwise.
    scalarOn(url,
             "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = off', "
             "current_database()); END $$");
    QCOMPARE(scalarOn(url,
                      "SELECT count(*) FROM pg_db_role_setting WHERE setdatabase = "
                      "(SELECT oid FROM pg_database WHERE datname = current_database())"),
             QString("1"));
    QCOMPARE(scalarOn(url, "SHOW standard_conforming_strings"), QString("on"));
    // Stored codes holding a backslash and a quote, and one that would end the statement,
    // select exactly their own rows and run nothing else.
    const QStringList odd{"a\\'b", "x'); DROP TABLE \"S4\"; --", "\\"};
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(url), &error);
        QVERIFY2(c.isOpen(), qPrintable(error));
        for (const QString& code : odd + QStringList{"a\\\\'b", "2"}) {
            QSqlQuery q(c.db());
            q.prepare("INSERT INTO \"IDE\" (\"Code\", \"FName\", \"V\", \"J\", \"H\", \"A\", \"M\", \"GH\") "
                      "VALUES (?, ?, '30', '25', '20', '15', '10', '5')");
            q.addBindValue(code);
            q.addBindValue(code);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // The value is stored as bound, backslashes included.
        QSqlQuery q(c.db());
        QVERIFY(q.exec("SELECT count(*) FROM \"IDE\" WHERE \"Code\" = 'a\\''b'") && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    Database::setMainOverride(url);
    Database::closeAll();
    QVariant codes;
    const Scoring::SubjectFilter filter{Database::listCondition("Code", odd, &codes), {codes}};
    QString error;
    QCOMPARE(Scoring::countSubjects(filter, &error), 3);
    TestFolder f;
    const QString out = f.file("listed.xlsx");
    QCOMPARE(Scoring::exportXlsx(out, {{}, filter, {}}, &error), Scoring::ExportOutcome::Written);
    GroupSummary::Selection selection;
    selection.onlyCodes = true;
    selection.codes = odd;
    GroupSummary::Summary summary;
    QVERIFY2(GroupSummary::compute(selection, &summary, &error), qPrintable(error));
    QCOMPARE(summary.subjects, 3);
    selection.codes.clear();
    QVERIFY2(GroupSummary::compute(selection, &summary, &error), qPrintable(error));
    QCOMPARE(summary.subjects, 0);
    Database::closeAll();
    Database::setMainOverride(QString());
    for (const QString& table : Database::programTables())
        QCOMPARE(scalarOn(url, "SELECT count(*) FROM information_schema.tables WHERE table_name = '" + table + "'"),
                 QString("1"));
    QCOMPARE(scalarOn(url, "SELECT count(*) FROM \"IDE\""), QString("5"));
}

void TestServerDb::copyNamesTheSubjectItCannotCopy()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    const QString url = freshServerDatabase("longname", true);
    QVERIFY(!url.isEmpty());
    const QString file = f.file("long.mdb");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", file));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    {
        DbLocation loc;
        loc.path = file;
        QString error;
        ScopedConnection c(loc, &error);
        QVERIFY(QSqlQuery(c.db()).exec("INSERT INTO \"IDE\" (\"Code\", \"FName\") VALUES ('1', 'short')"));
        QVERIFY(QSqlQuery(c.db()).exec("INSERT INTO \"IDE\" (\"Code\", \"FName\") VALUES ('77', '" + QString(4000, 'x')
                                       + "')"));
    }
    const CliRun r = CliRun::run({"db", "copy", "--from", file, "--to", url});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("The subject with code 77"), qPrintable(r.err));
    QVERIFY2(r.err.contains(QString::fromUtf8("نام نبايد بيش از 100 نويسه باشد")), qPrintable(r.err));
    QVERIFY2(!r.err.contains("index row size"), qPrintable(r.err));
    QCOMPARE(scalarOn(url, "SELECT count(*) FROM \"IDE\""), "0");
}

void TestServerDb::frozenServerFailsTheActionInBoundedTime()
{
#ifdef Q_OS_WIN
    QSKIP("No SIGSTOP on Windows");
#else
    MERAVEL_REQUIRE_SERVER_URL();
    const QString url = freshServerDatabase("frozen", true);
    QVERIFY(!url.isEmpty());
    TestFolder f;
    qputenv("MERAVEL_SERVER_WAIT_MS", "2000");
    Database::setMainOverride(url);
    Database::closeAll();
    QString error;
    QVERIFY2(Registration::store(subject("1"), &error), qPrintable(error));
    const QStringList before = dumpLocation(url);

    // The seat's server process stops answering (as a hung or paused server does) in the
    // middle of a backup, then in the middle of a transaction's writes. (A server frozen
    // after COMMIT reached it may still commit when it wakes: the client cannot know.)
    auto freeze = [] {
        QSqlQuery q(Database::connection(DbFile::Main));
        return q.exec("SELECT pg_backend_pid()") && q.next() ? q.value(0).toInt() : 0;
    };
    const QString silent = u("سرور پاسخ نداد؛ کار انجام نشد و چيزي نيمه کاره نماند");
    int pid = freeze();
    QVERIFY(pid > 0);
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    QElapsedTimer t;
    t.start();
    const Backup::Result backup = Backup::backupDatabase(f.file("b.mdbB"));
    const qint64 backupMs = t.elapsed();
    ::kill(pid, SIGCONT);
    QCOMPARE(backup.outcome, Backup::Outcome::CopyFailed);
    QVERIFY2(backup.message.contains(silent), qPrintable(backup.message));
    QVERIFY2(backupMs < 15000, qPrintable(QString::number(backupMs)));
    QVERIFY(!QFile::exists(f.file("b.mdbB")));

    // The next action connects afresh.
    pid = freeze();
    QVERIFY(pid > 0);
    {
        Transaction tx(DbFile::Main);
        QVERIFY(tx.isActive());
        QVERIFY(QSqlQuery(Database::connection(DbFile::Main))
                    .exec("INSERT INTO \"IDE\" (\"Code\", \"FName\") VALUES ('2', 'half')"));
        QVERIFY(::kill(pid, SIGSTOP) == 0);
        t.restart();
        QVERIFY(!QSqlQuery(Database::connection(DbFile::Main))
                     .exec("INSERT INTO \"IDE\" (\"Code\", \"FName\") VALUES ('3', 'half')"));
        error.clear();
        QVERIFY(!tx.commit(&error));
        const qint64 writeMs = t.elapsed();
        ::kill(pid, SIGCONT);
        QCOMPARE(error, silent);
        QVERIFY2(writeMs < 15000, qPrintable(QString::number(writeMs)));
    }

    // Reads outside a transaction: a look-up by code, and by name (read afresh on a server).
    for (const char* field : {"code", "first name"}) {
        pid = freeze();
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid, SIGSTOP) == 0);
        SubjectSearch::Criteria c;
        (qstrcmp(field, "code") == 0 ? c.code : c.firstName) = "1";
        error.clear();
        t.restart();
        const QVector<SubjectSearch::Row> rows = SubjectSearch::find(c, &error);
        const qint64 readMs = t.elapsed();
        ::kill(pid, SIGCONT);
        QVERIFY2(rows.isEmpty(), field);
        QCOMPARE(error, silent);
        QVERIFY2(readMs < 15000, qPrintable(QString::number(readMs)));
    }
    Database::closeAll();
    Database::setMainOverride(QString());
    qunsetenv("MERAVEL_SERVER_WAIT_MS");
    // Nothing of either action reached the server.
    QCOMPARE(dumpLocation(url), before);
#endif
}

void TestServerDb::initCreatesTheProgramsTables()
{
    MERAVEL_REQUIRE_SERVER_URL();
    const QString url = freshServerDatabase("init", false);
    QVERIFY(!url.isEmpty());
    CliRun r = CliRun::run({"--database", url, "db", "init"});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    // The same tables and columns, by name and case, as the delivered file.
    DbLocation file;
    file.path = TestFolder::templateFolder() + "/meravelDB.mdb";
    QString error;
    ScopedConnection delivered(file, &error);
    ScopedConnection server(DbLocation::fromText(url), &error);
    QVERIFY(server.isOpen());
    QCOMPARE(MainSchema::check(server.db()), MainSchema::State::Ready);
    for (const MainSchema::Table& t : MainSchema::tables())
        QCOMPARE(Database::columnsOf(server.db(), t.name), Database::columnsOf(delivered.db(), t.name));
    // The type descriptions are those of the file, row for row.
    QStringList serverTypes, fileTypes;
    for (const QString& row : dump(server.db()))
        if (row.startsWith("type1|"))
            serverTypes << row;
    for (const QString& row : dump(delivered.db()))
        if (row.startsWith("type1|"))
            fileTypes << row;
    QCOMPARE(serverTypes.size(), 6);
    QCOMPARE(serverTypes, fileTypes);
    // A second init leaves the tables alone.
    r = CliRun::run({"--database", url, "db", "init"});
    QCOMPARE(r.exit, 0);
    // The code is unique on the server.
    QSqlQuery q(server.db());
    QVERIFY(q.exec("INSERT INTO \"IDE\" (\"Code\", \"Group\") VALUES ('7', 'A')"));
    QVERIFY(!q.exec("INSERT INTO \"IDE\" (\"Code\", \"Group\") VALUES ('7', 'B')"));
    QVERIFY(Database::isDuplicateCode(q.lastError()));
    // init without a server is a wrong command line.
    TestFolder f;
    r = CliRun::run({"--folder", f.path(), "db", "init"});
    QCOMPARE(r.exit, f.onServer() ? 0 : 2);
}

void TestServerDb::initRefusesDifferingTables()
{
    MERAVEL_REQUIRE_SERVER_URL();
    const QString url = freshServerDatabase("differ", false);
    QVERIFY(!url.isEmpty());
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(url), &error);
        QVERIFY(QSqlQuery(c.db()).exec("CREATE TABLE ide (code TEXT, fname TEXT)"));
    }
    const CliRun r = CliRun::run({"--database", url, "db", "init"});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("IDE"), qPrintable(r.err));
    QCOMPARE(scalarOn(url, "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"), "1");
}

void TestServerDb::startUpNamesMissingTables()
{
    MERAVEL_REQUIRE_SERVER_URL();
    const QString url = freshServerDatabase("empty", false);
    QVERIFY(!url.isEmpty());
    TestFolder f;
    QFile conf(f.file("database.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("[database]\nurl=" + url.toUtf8() + "\n");
    conf.close();
    QString error;
    QVERIFY(!Database::connection(DbFile::Main, &error).isOpen());
    QVERIFY2(error.contains(u(DatabaseText::NoTables)), qPrintable(error));
    QVERIFY2(error.contains(DbLocation::fromText(url).server.display()), qPrintable(error));
}

void TestServerDb::secondSeatsRegistrationOfTheSameCodeIsRefused()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    if (!f.onServer())
        QSKIP("only a server has a second seat");
    // Both seats proposed code 5 and passed the check; the other seat saves first.
    QVERIFY(Registration::check(subject("5")).ok());
    {
        QString error;
        ScopedConnection otherSeat(DbLocation::fromText(f.serverUrl()), &error);
        QSqlQuery q(otherSeat.db());
        QVERIFY(q.exec("INSERT INTO \"IDE\" (\"Code\", \"FName\") VALUES ('5', 'Other')"));
    }
    QString error;
    bool duplicate = false;
    QVERIFY(!Registration::store(subject("5"), &error, &duplicate));
    QVERIFY(duplicate);
    QCOMPARE(error, Registration::duplicateCode().message);
    QCOMPARE(f.scalar("SELECT count(*) FROM \"IDE\""), "1");
    QCOMPARE(f.scalar("SELECT \"FName\" FROM \"IDE\""), "Other");
    for (const char* t : {"S1", "S2", "S3", "S4"})
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)), "0");
    // The companion tool says the same, on standard error.
    const CliRun r = CliRun::run({"--folder", f.path(), "register", "--code", "5", "--first", "F", "--last", "L",
                                  "--sex", u("پسر"), "--age", "15", "--class", "10", "--group", "A"});
    QCOMPARE(r.exit, 1);
    QCOMPARE(r.err.trimmed(), Registration::duplicateCode().message);
}

void TestServerDb::testWindowHoldIsOneSeatAtATime()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    if (!f.onServer())
        QSKIP("only a server has a second seat");
    f.addSubject("12");
    QString error;
    ScopedConnection otherSeat(DbLocation::fromText(f.serverUrl()), &error);
    QSqlQuery q(otherSeat.db());
    q.prepare(QStringLiteral("SELECT pg_advisory_lock(%1)").arg(SubjectHold::LockArguments));
    q.addBindValue("12");
    QVERIFY(q.exec());
    {
        SubjectHold hold;
        QCOMPARE(hold.acquire("12"), SubjectHold::Outcome::HeldElsewhere);
        // Another subject is free.
        QCOMPARE(hold.acquire("13"), SubjectHold::Outcome::Held);
    }
    q.prepare(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(SubjectHold::LockArguments));
    q.addBindValue("12");
    QVERIFY(q.exec());
    SubjectHold hold;
    QCOMPARE(hold.acquire("12"), SubjectHold::Outcome::Held);
    // Now the other seat is refused, and gets the subject once this one lets go.
    q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(SubjectHold::LockArguments));
    q.addBindValue("12");
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toBool(), false);
    hold.release();
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toBool(), true);
}

void TestServerDb::backupOfServerRestoresOnFileAndBack()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    if (!f.onServer())
        QSKIP("the file engine's backup is tested with the backup window");
    f.addSubject("1", u("علي"), "x,\"y\"\nz");
    f.addSubject("2");
    QVERIFY(Totals::store("1", {1, 2, 3, 4, 5, 6}));
    QVERIFY(f.exec("UPDATE \"S1\" SET \"v1\" = '' WHERE \"Code\" = '1'"));
    const QStringList before = dumpLocation(f.serverUrl());
    const QString file = f.file("clinic.mdbB");
    const Backup::Result b = Backup::backupDatabase(file);
    QVERIFY2(b.ok(), qPrintable(b.message));
    QCOMPARE(b.message, u(BackupText::BackupDone));
    QCOMPARE(Backup::checkBackupFile(file), Backup::FileCheck::Sound);
    QCOMPARE(dumpLocation(file), before);
    // The clinic's rows are readable by their owner only.
    QVERIFY(underWine() || PrivateFile::restrictedToOwner(file));
    // What a single seat's restore accepts, the server takes back: the rows come back as they were.
    f.addSubject("3");
    QVERIFY(f.exec("DELETE FROM \"IDE\" WHERE \"Code\" = '1'"));
    const QStringList replaced = dumpLocation(f.serverUrl());
    const Backup::Result r = Backup::restoreDatabase(file);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(dumpLocation(f.serverUrl()), before);
    // The rows the restore replaced were kept first, in a private file.
    QVERIFY(!r.safetyCopy.isEmpty());
    QCOMPARE(dumpLocation(r.safetyCopy), replaced);
    QVERIFY(underWine() || PrivateFile::restrictedToOwner(r.safetyCopy));
    // New subjects are numbered after the restored ones.
    f.addSubject("4");
    QCOMPARE(f.scalar("SELECT count(*) FROM \"IDE\" WHERE rid > (SELECT min(rid) FROM \"IDE\" WHERE \"Code\" = '2')"),
             "1");
}

void TestServerDb::restoreIntoServerIsAllOrNothing()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    if (!f.onServer())
        QSKIP("the file engine's restore is tested with the backup window");
    f.addSubject("1");
    const QStringList before = dumpLocation(f.serverUrl());
    // A sound backup whose rows the server cannot take (the code is unique there).
    const QString file = f.file("twice.mdbB");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", file));
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(file), &error);
        QSqlQuery q(c.db());
        QVERIFY(q.exec("INSERT INTO \"IDE\" (\"Code\") VALUES ('8')"));
        QVERIFY(q.exec("INSERT INTO \"IDE\" (\"Code\") VALUES ('8')"));
        QVERIFY(q.exec("INSERT INTO \"S1\" (\"Code\") VALUES ('8')"));
    }
    const Backup::Result r = Backup::restoreDatabase(file);
    QCOMPARE(r.outcome, Backup::Outcome::CopyFailed);
    QVERIFY(r.message.startsWith(u(BackupText::CopyFailed)));
    QCOMPARE(dumpLocation(f.serverUrl()), before);
    // A file whose tables lack a column is no backup of this program.
    const QString narrow = f.file("narrow.mdbB");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", narrow));
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(narrow), &error);
        QVERIFY(QSqlQuery(c.db()).exec("ALTER TABLE \"S4\" DROP COLUMN \"G2\""));
    }
    QCOMPARE(Backup::restoreDatabase(narrow).outcome, Backup::Outcome::NotABackup);
    QCOMPARE(dumpLocation(f.serverUrl()), before);
    // Nor is one that carries a trigger of its own, with the program's tables as they are.
    const QString armed = f.file("armed.mdbB");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", armed));
    QVERIFY(QFile::setPermissions(armed, PrivateFile::OwnerOnly));
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(armed), &error);
        QVERIFY(QSqlQuery(c.db()).exec("CREATE TRIGGER wipe AFTER INSERT ON \"S1\" BEGIN DELETE FROM \"IDE\"; END"));
    }
    QCOMPARE(Backup::restoreDatabase(armed).outcome, Backup::Outcome::NotABackup);
    QCOMPARE(dumpLocation(f.serverUrl()), before);
}

void TestServerDb::copyRoundTripIsRowForRow()
{
    MERAVEL_REQUIRE_SERVER_URL();
    // A clinic's file with answers, totals, blanks and NULLs moves to a server, is backed up
    // from there and comes back to a file: every row reads as it did.
    TestFolder f;
    const QString file = f.file("clinic.mdb");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", file));
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(file), &error);
        QSqlQuery q(c.db());
        for (int i = 1; i <= 30; ++i) {
            q.prepare(
                "INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Group\", \"V\") VALUES (?, ?, ?, 'C', ?)");
            q.addBindValue(QString::number(i * 3));
            q.addBindValue(u("نام\t") + QString::number(i));
            q.addBindValue(i % 2 ? QString("a\\b\r\nc") : QString());
            q.addBindValue(i % 3 ? QString::number(i) : QString(""));
            QVERIFY(q.exec());
            for (const char* t : {"S1", "S2", "S3", "S4"}) {
                q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"Code\") VALUES (?)").arg(t));
                q.addBindValue(QString::number(i * 3));
                QVERIFY(q.exec());
            }
        }
        QVERIFY(q.exec("UPDATE \"S3\" SET \"v14\" = '1', \"G14\" = '' WHERE \"Code\" = '9'"));
        QVERIFY(q.exec("DELETE FROM \"IDE\" WHERE \"Code\" = '12'"));
    }
    const QStringList original = dumpLocation(file);
    const QString url = freshServerDatabase("roundtrip", true);
    QVERIFY(!url.isEmpty());
    CliRun r = CliRun::run({"db", "copy", "--from", file, "--to", url});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(),
             QStringLiteral("29 subjects copied to %1").arg(DbLocation::fromText(url).server.display()));
    QCOMPARE(dumpLocation(url), original);
    const QString backup = f.file("server.mdbB");
    r = CliRun::run({"--database", url, "backup", backup});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    const QString back = f.file("back.mdb");
    r = CliRun::run({"db", "copy", "--from", backup, "--to", back});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(dumpLocation(back), original);
    QCOMPARE(Backup::checkBackupFile(back), Backup::FileCheck::Sound);
}

void TestServerDb::copyRefusesNonEmptyDestination()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    const QString url = freshServerDatabase("nonempty", true);
    QVERIFY(!url.isEmpty());
    {
        QString error;
        ScopedConnection c(DbLocation::fromText(url), &error);
        QVERIFY(QSqlQuery(c.db()).exec("INSERT INTO \"IDE\" (\"Code\") VALUES ('100')"));
    }
    const QString file = f.file("small.mdb");
    QVERIFY(QFile::copy(TestFolder::templateFolder() + "/meravelDB.mdb", file));
    CliRun r = CliRun::run({"db", "copy", "--from", file, "--to", url});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("--replace"), qPrintable(r.err));
    QCOMPARE(scalarOn(url, "SELECT \"Code\" FROM \"IDE\""), "100");
    r = CliRun::run({"db", "copy", "--from", file, "--to", url, "--replace"});
    QVERIFY2(r.exit == 0, qPrintable(r.err));
    QCOMPARE(scalarOn(url, "SELECT count(*) FROM \"IDE\""), "0");
    // A server without the program's tables is named as such; nothing is created there.
    const QString bare = freshServerDatabase("bare", false);
    r = CliRun::run({"db", "copy", "--from", file, "--to", bare});
    QCOMPARE(r.exit, 1);
    QVERIFY2(r.err.contains("db init"), qPrintable(r.err));
    // Wrong command lines.
    QCOMPARE(CliRun::run({"db", "copy", "--from", file}).exit, 2);
    QCOMPARE(CliRun::run({"db", "copy", "--from", file, "--to", "postgresql://a:pw@b/c"}).exit, 2);
    QCOMPARE(CliRun::run({"db", "copy", "--from", file, "--to", file}).exit, 1);
}

void TestServerDb::lostConnectionFailsTheActionOnly()
{
    MERAVEL_REQUIRE_SERVER_URL();
    TestFolder f;
    if (!f.onServer())
        QSKIP("a file has no connection to lose");
    f.addSubject("1");
    // The server ends this seat's connection (a restart, a cable pulled).
    const QString pid = f.scalar("SELECT pg_backend_pid()");
    {
        QString error;
        ScopedConnection admin(DbLocation::fromText(f.serverUrl()), &error);
        QSqlQuery q(admin.db());
        QVERIFY(q.exec("SELECT pg_terminate_backend(" + pid + ")"));
    }
    QTest::qWait(100);
    QString error;
    bool duplicate = false;
    QVERIFY(!Registration::store(subject("2"), &error, &duplicate));
    QVERIFY(!error.isEmpty());
    QVERIFY(!duplicate);
    // The next action connects afresh; the failed one left nothing behind.
    QCOMPARE(f.scalar("SELECT count(*) FROM \"IDE\""), "1");
    QCOMPARE(f.scalar("SELECT count(*) FROM \"S1\""), "1");
    QVERIFY(Registration::store(subject("2"), &error));
    QCOMPARE(f.scalar("SELECT count(*) FROM \"S4\""), "2");
}

QTEST_MAIN(TestServerDb)
#include "test_server.moc"
