/*
 * Runs sample log texts through anonymizeLog, which rewrites the string in place, and compares the
 * whole text, so the parts around a replacement are checked as well.
 */
#include <QTest>

#include "AnonymizeLog.h"

class AnonymizeLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows whose two columns are equal pin down what must stay untouched.
    void rules_data()
    {
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows backslashes") << R"(at C:\Users\alice\AppData\x)"
                                             << R"(at C:\Users\********\AppData\x)";
        QTest::newRow("windows lower case") << R"(c:\users\bob\game)"
                                            << R"(C:\Users\********\game)";
        QTest::newRow("windows slashes") << "C:/Users/carol/game"
                                         << "C:/Users/********/game";
        QTest::newRow("home") << "/home/dave/.local/x"
                              << "/home/********/.local/x";
        // The match may start in the middle of a path, and what stands before it is kept.
        QTest::newRow("home inside a path") << "/mnt/disk/home/erin/x"
                                            << "/mnt/disk/home/********/x";
        // A name counts only when a slash follows it, so a path ending in the name stays.
        QTest::newRow("home without trailing slash") << "/home/frank"
                                                     << "/home/frank";
        QTest::newRow("after backslash w") << R"(\w/home/gina/x)"
                                           << R"(\w/home/gina/x)";
        QTest::newRow("macOS") << "/Users/hank/Library"
                               << "/Users/********/Library";
        // Every occurrence is replaced, not just the first.
        QTest::newRow("two sessions") << "(Session ID is token:abc) and (Session ID is token:def)"
                                      << "(Session ID is <SESSION_TOKEN>) and (Session ID is <SESSION_TOKEN>)";
        QTest::newRow("refresh token") << R"(new refresh token: "abc.def")"
                                       << R"(new refresh token: "<TOKEN>")";
        // Between the quotes there must be at least one character to replace.
        QTest::newRow("empty refresh token") << R"(new refresh token: "")"
                                             << R"(new refresh token: "")";
        // The uneven spaces around the colon must survive.
        QTest::newRow("device code") << R"("device_code" :  "XYZ")"
                                     << R"("device_code" :  "<DEVICE_CODE>")";
        QTest::newRow("nothing") << "plain line\nanother"
                                 << "plain line\nanother";
    }
    void rules()
    {
        QFETCH(QString, log);
        QFETCH(QString, expected);
        anonymizeLog(log);
        QCOMPARE(log, expected);
    }
};

QTEST_GUILESS_MAIN(AnonymizeLogTest)
#include "tst_AnonymizeLog.moc"
