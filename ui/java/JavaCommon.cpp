/*
 * Checks JVM arguments, shows the result of Java tests and runs the test itself in two probes.
 * TestCheck::startTest rejects bad arguments or an absent checker library first, then starts a
 * probe without arguments. Its answer leads checkFinished either to give up or to start the second
 * probe with the user's values, which checkFinishedWithArgs reports. Each way out shows a message
 * before it emits finished.
 */
#include "JavaCommon.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "JavaUtils.h"
#include "LaunchInteraction.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "themes/StatusColors.h"

namespace {

// Gives the free functions a translation context, as they have no class to take it from. Inside
// TestCheck the name tr finds the member that Q_OBJECT declares instead.
QString tr(const char* text)
{
    return QCoreApplication::translate("JavaCommon", text);
}

}  // namespace

void JavaCommon::showResultBox(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    box->setTextFormat(Qt::RichText);
    // The box has to exist first, because the colours are chosen to suit its palette.
    box->setText(StatusColors::themed(text, box->palette()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QString JavaCommon::htmlLines(const QString& text)
{
    // Escaping comes before the line breaks go in, or the inserted tags would be escaped too:
    // "a<b", newline, "c" becomes "a&lt;b<br />c".
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br />"));
}

bool JavaCommon::checkJVMArgs(const QString& jvmArgs, QWidget* parent)
{
    // The rule lives with the launch so that a launch without this interface refuses the same.
    const QString problem = LaunchInteraction::jvmArgsProblem(jvmArgs);
    if (problem.isEmpty())
        return true;
    QMessageBox* box = CustomMessageBox::selectable(parent, tr("JVM arguments warning"), problem, QMessageBox::Warning);
    DialogRunner::exec(box);
    box->deleteLater();
    return false;
}

void JavaCommon::javaCheckNotFound(QWidget* parent)
{
    showResultBox(parent, tr("Java test failure"), tr("Java checker library could not be found. Please check your installation."),
                  QMessageBox::Warning);
}

void JavaCommon::javaWasOk(QWidget* parent, const JavaChecker::Result& result)
{
    // The three values go into one arg call, which fills all places in a single pass, so a "%2"
    // inside a reported value is not taken for a placeholder.
    QString text =
        tr("Java test succeeded!<br />Platform reported: %1<br />Java version reported: %2<br />Java vendor reported: %3<br />")
            .arg(result.realArchitecture.toHtmlEscaped(), result.version.toString().toHtmlEscaped(), result.vendor.toHtmlEscaped());
    if (!result.stderrLog.isEmpty())
        text += tr("<br />Warnings:<br /><font color=\"orange\">%1</font>").arg(htmlLines(result.stderrLog));
    showResultBox(parent, tr("Java test success"), text, QMessageBox::Information);
}

JavaCommon::TestCheck::TestCheck(QWidget* parent, QString path, QString args, int maxMem, int permGen)
    : m_parent(parent), m_path(std::move(path)), m_args(std::move(args)), m_maxMem(maxMem), m_permGen(permGen)
{
}

// May emit finished before it returns, when the arguments are refused or the library is absent.
// The owner must therefore be connected beforehand.
void JavaCommon::TestCheck::startTest()
{
    if (!checkJVMArgs(m_args, m_parent)) {
        Q_EMIT finished();
        return;
    }
    if (JavaUtils::getJavaCheckPath().isEmpty()) {
        javaCheckNotFound(m_parent);
        Q_EMIT finished();
        return;
    }
    m_checker = makeShared<JavaChecker>(m_path, QString(), 0, 0, 0, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &TestCheck::checkFinished);
    m_checker->start();
}

void JavaCommon::TestCheck::checkFinished(const JavaChecker::Result& result)
{
    // A failure here concerns the executable alone, since the user's arguments have not been used
    // yet.
    if (result.validity != JavaChecker::Result::Validity::Valid) {
        showResultBox(m_parent, tr("Java test failure"),
                      tr("The specified Java binary didn't work.<br />You should press 'Detect', or set the path to the Java "
                         "executable.<br />"),
                      QMessageBox::Warning);
        Q_EMIT finished();
        return;
    }
    // The first probe supplies the version that decides this: the PermGen size is passed on only
    // if that version needs it, otherwise 0.
    const int permGen = result.version.needsPermGen() ? m_permGen : 0;
    m_checker = makeShared<JavaChecker>(m_path, m_args, m_maxMem, m_maxMem, permGen, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &TestCheck::checkFinishedWithArgs);
    m_checker->start();
}

void JavaCommon::TestCheck::checkFinishedWithArgs(const JavaChecker::Result& result)
{
    if (result.validity == JavaChecker::Result::Validity::Valid) {
        javaWasOk(m_parent, result);
    } else {
        const QString text = tr("The specified Java binary didn't work with the arguments you provided:<br />") +
                             QStringLiteral("<font color=\"red\">%1</font>").arg(htmlLines(result.stderrLog));
        showResultBox(m_parent, tr("Java test failure"), text, QMessageBox::Warning);
    }
    Q_EMIT finished();
}
