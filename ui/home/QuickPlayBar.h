#pragma once

#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>

class ChipRow;
class QLabel;

namespace ServersDat {
// One saved server the quick-play bar offers.
struct QuickServer {
    QString name;
    // The entry's "ip", passed on untouched.
    QString address;
    // Null when the entry has none or it does not decode.
    QPixmap icon;
};

// The first servers with an address of a "servers.dat" (at most limit); throws on a file that
// cannot be read or decoded.
QList<QuickServer> readQuickServers(const QString& path, int limit);
}  // namespace ServersDat

// The row under the hero card with up to five of the hero instance's saved servers as chips, as
// many as its width holds; a click asks to launch straight into that server. It only reads the game's server list and
// keeps what it read per game folder, checked against the file's modification time.
class QuickPlayBar : public QFrame {
    Q_OBJECT
public:
    struct ParsedServers {
        // Invalid when the file was missing.
        QDateTime modified;
        QList<ServersDat::QuickServer> servers;
    };

    explicit QuickPlayBar(QWidget* parent = nullptr);

    QString gameRoot() const { return m_gameRoot; }
    // Shows the servers of that game folder (empty: none) from the next pass of the event loop;
    // several changes within one pass reload once, for the last folder.
    void setGameRoot(const QString& gameRoot);

public Q_SLOTS:
    void reload();

Q_SIGNALS:
    // With the game folder whose list the chip was made from: the bar may be on another by then.
    void serverClicked(const QString& address, const QString& gameRoot);

private:
    // The hint of an empty bar is drawn in a colour of the theme in force, also after a switch.
    void followTheme();

    ChipRow* m_chips = nullptr;
    QLabel* m_empty = nullptr;
    QString m_gameRoot;
    bool m_reloadPending = false;
    QHash<QString, ParsedServers> m_cache;
};
