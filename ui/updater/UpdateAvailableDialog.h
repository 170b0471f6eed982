#pragma once

#include <QDialog>

class QTextBrowser;

// Offers a found update: install it, be reminded later, or skip this version. The result is
// one of the Answer codes; other results (a closed window) count as neither install nor skip.
class UpdateAvailableDialog : public QDialog {
    Q_OBJECT
public:
    enum Answer { Install = 10, RemindLater = 11, Skip = 12 };

    UpdateAvailableDialog(const QString& currentVersion,
                          const QString& availableVersion,
                          const QString& releaseNotes,
                          QWidget* parent = nullptr);

    QTextBrowser* releaseNotesBrowser() const { return m_releaseNotes; }

private:
    QTextBrowser* m_releaseNotes;
};
