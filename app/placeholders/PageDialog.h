#pragma once

#include <QDialog>
#include <memory>

#include "placeholders/GenericPageProvider.h"

// Placeholder for the page framework's settings dialog: an empty dialog with the provider's
// title. The real dialog with its page container replaces this file.
class PageDialog : public QDialog {
    Q_OBJECT
public:
    PageDialog(std::shared_ptr<GenericPageProvider> provider, const QString& pageId, QWidget* parent)
        : QDialog(parent), m_provider(std::move(provider)), m_pageId(pageId)
    {
        setWindowTitle(m_provider->dialogTitle());
    }

Q_SIGNALS:
    void applied();

private:
    std::shared_ptr<GenericPageProvider> m_provider;
    QString m_pageId;
};
