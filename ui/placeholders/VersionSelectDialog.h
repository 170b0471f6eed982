/*
 * Wraps a VersionSelectWidget in a modal-style frame with Ok and, if allowed, Cancel. The list
 * goes to the widget at construction, which may start loading it, and the choice is read back from
 * the widget after the dialog closes. Ok does not require a selection, so selectedVersion can be
 * null even after acceptance.
 */
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "placeholders/VersionSelectWidget.h"

// Stands in for the version chooser dialog of the instance dialogs until it lands.
class VersionSelectDialog : public QDialog {
public:
    VersionSelectDialog(BaseVersionList* list, const QString& title, QWidget* parent = nullptr, bool cancelable = true) : QDialog(parent)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        m_widget = new VersionSelectWidget(this);
        layout->addWidget(m_widget);
        // Without Cancel the Escape key still rejects the dialog, as QDialog does by default.
        auto* buttons = new QDialogButtonBox(cancelable ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        m_widget->initialize(list);
    }
    void setResizeOn(int column) { Q_UNUSED(column) }
    BaseVersion::Ptr selectedVersion() const { return m_widget->selectedVersion(); }
    VersionSelectWidget* widget() const { return m_widget; }

private:
    VersionSelectWidget* m_widget;
};
