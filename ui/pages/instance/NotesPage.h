#pragma once

#include <QWidget>

#include "BaseInstance.h"
#include "pages/BasePage.h"

class QPlainTextEdit;

// Free-text notes of an instance, kept in its "notes" setting; saved when the page is applied.
class NotesPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit NotesPage(BaseInstance* instance, QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("notes"); }
    QString displayName() const override { return tr("Notes"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Notes"); }
    bool apply() override;
    void retranslate() override {}

private:
    BaseInstance* m_instance;
    QPlainTextEdit* m_editor;
};
