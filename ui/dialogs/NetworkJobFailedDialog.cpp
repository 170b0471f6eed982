/*
 * Shows which requests of a network job failed and asks whether to try them again. Once
 * installAsRetryPrompt has registered it, NetJob's question arrives in askToRetry, which makes a
 * dialog, fills in the failed requests, opens it and passes the user's choice to the answer
 * callback. The dialog deletes itself when closed, so it must be created with new.
 */
#include "NetworkJobFailedDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QShortcut>

#include "dialogs/DialogRunner.h"
#include "ui_NetworkJobFailedDialog.h"

NetworkJobFailedDialog::NetworkJobFailedDialog(const QString& jobName, int attempts, int requests, int failed, QWidget* parent)
    : QDialog(parent), ui(new Ui::NetworkJobFailedDialog)
{
    ui->setupUi(this);
    // The job's name holds an instance's name from a pack or a project's from a platform.
    ui->failLabel->setTextFormat(Qt::PlainText);
    // The form's own label text is the pattern that the name is put into.
    ui->failLabel->setText(ui->failLabel->text().arg(jobName));

    // The wording names the smaller side. Of 10 requests, 10 failed gives "All 10", 4 gives "4
    // have failed" and 7 gives "only 3 succeeded"; exactly half falls to the last form.
    QString count;
    if (failed == requests)
        count = tr("All %1 requests have failed after %2 attempts").arg(failed).arg(attempts);
    else if (failed < requests / 2)
        count = tr("Out of %1 requests, %2 have failed after %3 attempts").arg(requests).arg(failed).arg(attempts);
    else
        count = tr("Out of %1 requests, only %2 succeeded after %3 attempts").arg(requests).arg(requests - failed).arg(attempts);
    ui->requestCountLabel->setText(count);

    ui->detailsTable->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->detailsTable->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui->detailsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* copyShortcut = new QShortcut(QKeySequence::Copy, ui->detailsTable);
    // Copy works wherever the focus is in the dialog, not just in the table.
    copyShortcut->setContext(Qt::WindowShortcut);
    connect(copyShortcut, &QShortcut::activated, this, &NetworkJobFailedDialog::copyUrl);
    QPushButton* copyButton = ui->dialogButtonBox->addButton(tr("Copy URL"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyUrlButton"));
    connect(copyButton, &QPushButton::clicked, this, &NetworkJobFailedDialog::copyUrl);

    connect(ui->dialogButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->dialogButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setAttribute(Qt::WA_DeleteOnClose);
}

NetworkJobFailedDialog::~NetworkJobFailedDialog()
{
    delete ui;
}

QString NetworkJobFailedDialog::requestCountText() const
{
    return ui->requestCountLabel->text();
}

void NetworkJobFailedDialog::addFailedRequest(const QUrl& url, const QString& error)
{
    auto* item = new QTreeWidgetItem(ui->detailsTable);
    item->setText(0, url.toString());
    item->setText(1, error);
    // The first row becomes current and so selected, which gives Copy URL something to copy from
    // the start.
    if (ui->detailsTable->selectedItems().isEmpty())
        ui->detailsTable->setCurrentItem(item);
}

void NetworkJobFailedDialog::copyUrl() const
{
    const QList<QTreeWidgetItem*> selected = ui->detailsTable->selectedItems();
    if (selected.isEmpty())
        return;
    QStringList urls;
    for (QTreeWidgetItem* item : selected)
        urls.append(item->text(0));
    // One address to a line, without the errors.
    QApplication::clipboard()->setText(urls.join(QLatin1Char('\n')));
}

void NetworkJobFailedDialog::askToRetry(const NetJob::RetryQuestion& question, std::function<void(bool)> answer)
{
    auto* dialog = new NetworkJobFailedDialog(question.jobName, question.attempts, question.finishedRequests, question.failedRequests);
    for (const auto& request : question.failed)
        dialog->addFailedRequest(request.url, request.error);
    // Both accepting and rejecting emit finished, so a dismissed dialog still answers, with false.
    // The callback is moved into the connection and lives there until the dialog goes.
    connect(dialog, &QDialog::finished, dialog, [answer = std::move(answer)](int result) { answer(result == QDialog::Accepted); });
    DialogRunner::open(dialog);
}

void NetworkJobFailedDialog::installAsRetryPrompt()
{
    NetJob::installRetryPrompt(&NetworkJobFailedDialog::askToRetry);
}
