#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include "JavaChecker.h"

class QWidget;

// Java helpers shared by the Java settings, the Java page, the setup wizard and the launch:
// the JVM-argument check, the test result boxes and the two-probe Java test.
namespace JavaCommon {

// False (after a modal warning) when the arguments set what the launcher sets itself or ask
// for a Java version.
bool checkJVMArgs(const QString& jvmArgs, QWidget* parent);
void javaCheckNotFound(QWidget* parent);
void javaWasOk(QWidget* parent, const JavaChecker::Result& result);

// A result box no one waits for; it deletes itself once closed. The text is this program's own
// markup with what Java reported escaped in it; its hand-written colours take the theme's readable
// ones.
void showResultBox(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon);
// What the Java process wrote, as lines of rich text.
QString htmlLines(const QString& text);

// One test of a java executable: plain first, then with the user's arguments and memory.
// The owner connects finished, calls startTest once and deletes the object after finished,
// which comes exactly once whatever the outcome.
class TestCheck : public QObject {
    Q_OBJECT
public:
    TestCheck(QWidget* parent, QString path, QString args, int maxMem, int permGen);
    ~TestCheck() override = default;

    void startTest();

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void checkFinished(const JavaChecker::Result& result);
    void checkFinishedWithArgs(const JavaChecker::Result& result);

private:
    JavaChecker::Ptr m_checker;
    QWidget* m_parent = nullptr;
    QString m_path;
    QString m_args;
    int m_maxMem = 0;
    int m_permGen = 64;
};

}  // namespace JavaCommon
