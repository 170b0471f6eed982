/*
 * Passes texts and progress on to the widgets of a generated form, which hold the values: the
 * getters read them back from there.
 */
#include "SubTaskProgressBar.h"

#include "ui_SubTaskProgressBar.h"

SubTaskProgressBar::SubTaskProgressBar(QWidget* parent) : QWidget(parent), ui(new Ui::SubTaskProgressBar)
{
    // Creates the labels and the bar, so it comes before anything that touches them.
    ui->setupUi(this);
    // Steps name files, packs and instances in their texts.
    ui->statusLabel->setTextFormat(Qt::PlainText);
    ui->statusDetailsLabel->setTextFormat(Qt::PlainText);
}

SubTaskProgressBar::~SubTaskProgressBar()
{
    // Frees the form's struct of pointers; the widgets are children of this one and go with it.
    delete ui;
}

void SubTaskProgressBar::setRange(int min, int max)
{
    // Set the range before a value it must admit: with 0 to 100, QProgressBar ignores
    // setValue(150).
    ui->progressBar->setRange(min, max);
}

void SubTaskProgressBar::setValue(int value)
{
    ui->progressBar->setValue(value);
}

void SubTaskProgressBar::setStatus(const QString& status)
{
    ui->statusLabel->setText(status);
}

void SubTaskProgressBar::setDetails(const QString& details)
{
    ui->statusDetailsLabel->setText(details);
}

int SubTaskProgressBar::value() const
{
    return ui->progressBar->value();
}

int SubTaskProgressBar::maximum() const
{
    return ui->progressBar->maximum();
}

QString SubTaskProgressBar::status() const
{
    return ui->statusLabel->text();
}

QString SubTaskProgressBar::details() const
{
    return ui->statusDetailsLabel->text();
}
