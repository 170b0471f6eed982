/*
 * Shows one launch log at a time through a chain of log model, LogFormatProxyModel and text view.
 * The constructor picks the first log to show, and later launches arrive through the instance's
 * signals; both ways end in bindLog(), which puts the model under the proxy. The follow, wrap and
 * colour switches are kept in the log model: the first log sets the check boxes, and each later
 * log takes over what the check boxes say. Without a model the copy, upload and clear buttons do
 * nothing.
 */
#include "LogPage.h"
#include "ui_LogPage.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeySequence>
#include <QShortcut>
#include <QShowEvent>

#include "AnonymizeLog.h"
#include "ApplicationServices.h"
#include "LogFormatProxyModel.h"
#include "pages/BasePageContainer.h"
#include "pages/instance/LogUpload.h"
#include "settings/SettingsObject.h"
#include "widgets/LogView.h"

namespace {
QString nowText()
{
    return QDateTime::currentDateTime().toString(Qt::RFC2822Date);
}
}  // namespace

LogPage::LogPage(std::shared_ptr<BaseInstance> instance, QWidget* parent)
    : QWidget(parent), ui(new Ui::LogPage), m_instance(std::move(instance))
{
    // Also connects the slots named on_object_signal by name, so renaming such a slot or its
    // widget cuts the connection without a compile error.
    ui->setupUi(this);

    m_proxy = new LogFormatProxyModel(this);
    QString family;
    // Stays 11 when there are no settings or the stored size is not a number.
    int size = 11;
    if (auto* services = Tarvel::services(); services && services->settings()) {
        family = services->settings()->get(QStringLiteral("ConsoleFont")).toString();
        bool ok = false;
        const int stored = services->settings()->get(QStringLiteral("ConsoleFontSize")).toInt(&ok);
        if (ok)
            size = stored;
    }
    QFont font(family);
    font.setPointSize(size);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    m_proxy->setFont(font);
    ui->text->setModel(m_proxy);

    // The launch a console was opened for comes first, then one still running: with two copies
    // running, the newest launch may have ended already.
    auto task = m_instance->consoleLaunch();
    if (!task)
        task = m_instance->runningLaunchTask();
    if (!task)
        task = m_instance->launchTask();
    // From best to poorest source: a launch with its live log, the kept log of the last launch,
    // then just a notice that this log is gone. The first two bind as initial, so the log's own
    // switches set the check boxes.
    if (task) {
        m_process = task.get();
        setInstanceLaunchTaskChanged(task.get(), true);
    } else if (auto log = m_instance->lastLaunchLog()) {
        bindLog(std::move(log), true);
    } else if (m_instance->lastLaunchLogLetGo()) {
        ui->text->setPlaceholderText(
            tr("The log of the last launch was let go: the launcher keeps the logs of its latest launches only. The game's own "
               "log files are on the Other Logs page."));
    }
    connect(m_instance.get(), &BaseInstance::launchTaskChanged, this, &LogPage::onInstanceLaunchTaskChanged);
    connect(m_instance.get(), &BaseInstance::consoleLaunchChanged, this, [this](shared_qobject_ptr<LaunchTask> launch) {
        // A null launch keeps the log now shown, and the launch already shown is not bound a
        // second time.
        if (launch && launch.get() != m_process)
            onInstanceLaunchTaskChanged(std::move(launch));
    });

    auto* findShortcut = new QShortcut(QKeySequence(QKeySequence::Find), this);
    connect(findShortcut, &QShortcut::activated, this, &LogPage::findActivated);
    auto* findNextShortcut = new QShortcut(QKeySequence(QKeySequence::FindNext), this);
    connect(findNextShortcut, &QShortcut::activated, this, &LogPage::findNextActivated);
    auto* findPreviousShortcut = new QShortcut(QKeySequence(QKeySequence::FindPrevious), this);
    connect(findPreviousShortcut, &QShortcut::activated, this, &LogPage::findPreviousActivated);
    connect(ui->searchBar, &QLineEdit::returnPressed, this, &LogPage::on_findButton_clicked);
}

LogPage::~LogPage()
{
    // The view lets go of the proxy before the proxy goes.
    ui->text->setModel(nullptr);
    // Frees only the struct of pointers; the widgets are children of the page and go with it.
    delete ui;
}

QIcon LogPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("log"));
}

void LogPage::retranslate()
{
    ui->retranslateUi(this);
}

void LogPage::onInstanceLaunchTaskChanged(shared_qobject_ptr<LaunchTask> proc)
{
    m_process = proc.get();
    if (proc) {
        setInstanceLaunchTaskChanged(proc.get(), false);
    } else {
        // No launch empties the page: the proxy loses its source, and the button slots then return
        // at their model check.
        m_proxy->setSourceModel(nullptr);
        m_model.reset();
    }
}

void LogPage::setInstanceLaunchTaskChanged(LaunchTask* proc, bool initial)
{
    bindLog(proc->getLogModel(), initial);
}

void LogPage::bindLog(shared_qobject_ptr<LogModel> model, bool initial)
{
    m_model = std::move(model);
    m_proxy->setSourceModel(m_model.get());
    // Removes the constructor's notice about a log let go, which would otherwise show up in an
    // empty new log.
    ui->text->setPlaceholderText(QString());
    // The view drops its oldest lines together with the model.
    ui->text->document()->setMaximumBlockCount(m_model->getMaxLines() + 1);
    // The check boxes have nothing to say before the first log. Later they hold the user's choice:
    // with wrapping switched on, a new launch's model is set to wrap too.
    if (initial) {
        ui->text->setWordWrap(m_model->wrapLines());
        ui->wrapCheckbox->setChecked(m_model->wrapLines());
        ui->text->setColorLines(m_model->colorLines());
        ui->colorCheckbox->setChecked(m_model->colorLines());
        ui->trackLogCheckbox->setChecked(!m_model->suspended());
    } else {
        m_model->setLineWrap(ui->wrapCheckbox->isChecked());
        m_model->setColorLines(ui->colorCheckbox->isChecked());
        m_model->suspend(!ui->trackLogCheckbox->isChecked());
    }
    // The view follows only from the bottom, and a whole log handed over at once starts it at the top.
    m_endPending = !isVisible();
    if (!m_endPending && ui->trackLogCheckbox->isChecked())
        QMetaObject::invokeMethod(ui->text, &LogView::scrollToBottom, Qt::QueuedConnection);
}

void LogPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_endPending)
        return;
    // Cleared even when following is off, so hiding and showing the page again does not move the
    // reader's place.
    m_endPending = false;
    // Queued: the view has its final height only once the window is laid out.
    if (ui->trackLogCheckbox->isChecked())
        QMetaObject::invokeMethod(ui->text, &LogView::scrollToBottom, Qt::QueuedConnection);
}

void LogPage::on_btnPaste_clicked()
{
    if (!m_model)
        return;
    // Appended before the text is taken, so the uploaded log contains this line itself.
    m_model->append(MessageLevel::Launcher, tr("Log upload triggered at: %1").arg(nowText()));
    const QString text = m_model->toPlainText();
    const std::optional<QString> url = LogUpload::upload(tr("Minecraft Log"), text, this);
    // Checked again because the launch may have changed during the upload, and a change to no
    // launch resets m_model.
    if (!m_model)
        return;
    if (url)
        m_model->append(MessageLevel::Launcher, tr("Log uploaded to: %1").arg(*url));
    else
        m_model->append(MessageLevel::Error, tr("Log upload canceled"));
}

void LogPage::on_btnCopy_clicked()
{
    if (!m_model)
        return;
    m_model->append(MessageLevel::Launcher, tr("Clipboard copy at: %1").arg(nowText()));
    QString text = m_model->toPlainText();
    // Works on the local copy of the text; the log on the page keeps its lines as they are.
    anonymizeLog(text);
    QApplication::clipboard()->setText(text);
}

void LogPage::on_btnClear_clicked()
{
    if (!m_model)
        return;
    m_model->clear();
    if (container)
        container->refreshContainer();
}

void LogPage::on_btnBottom_clicked()
{
    ui->text->scrollToBottom();
}

void LogPage::on_trackLogCheckbox_clicked(bool checked)
{
    // The model stores the opposite of the check box: following on means not suspended.
    if (m_model)
        m_model->suspend(!checked);
}

void LogPage::on_wrapCheckbox_clicked(bool checked)
{
    // The view switches even without a model; bindLog() hands the check box state to the next log.
    ui->text->setWordWrap(checked);
    if (m_model)
        m_model->setLineWrap(checked);
}

void LogPage::on_colorCheckbox_clicked(bool checked)
{
    ui->text->setColorLines(checked);
    if (m_model)
        m_model->setColorLines(checked);
}

void LogPage::on_findButton_clicked()
{
    // Return in the search bar lands here as well, so Shift+Return also searches backwards.
    const bool reverse = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    ui->text->findNext(ui->searchBar->text(), reverse);
}

void LogPage::findActivated()
{
    // With the focus already there, the typed text and its selection stay untouched.
    if (!ui->searchBar->hasFocus()) {
        ui->searchBar->setFocus(Qt::ShortcutFocusReason);
        ui->searchBar->selectAll();
    }
}

void LogPage::findNextActivated()
{
    ui->text->findNext(ui->searchBar->text(), false);
}

void LogPage::findPreviousActivated()
{
    ui->text->findNext(ui->searchBar->text(), true);
}
