#pragma once

#include <QDialog>

#include "server/LanGame.h"

class LanServerScanner;
class QLabel;
class QPushButton;
class QTreeWidget;

// The worlds announced on the local network. Play only asks to join (joinRequested); the main
// window picks the instance. Shown embedded in the main window, where going back emits
// embeddedFinished instead of closing.
class LanGamesDialog : public QDialog {
    Q_OBJECT
public:
    explicit LanGamesDialog(QWidget* parent = nullptr, bool embedded = false);

    LanServerScanner* scanner() const { return m_scanner; }

Q_SIGNALS:
    void joinRequested(const QString& address, quint16 port);
    void embeddedFinished(int result);

public Q_SLOTS:
    void reject() override;

private Q_SLOTS:
    void onGamesChanged(const QList<LanGame>& games);
    void onPlayClicked();

private:
    LanServerScanner* m_scanner;
    QTreeWidget* m_list;
    QLabel* m_status;
    QPushButton* m_play;
    bool m_embedded;
};
