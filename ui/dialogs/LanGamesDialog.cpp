/*
 * Lists the games that a LanServerScanner reports and turns the chosen row into a join request.
 * The constructor builds the widgets, connects the scanner and then starts it; from then on each
 * gamesChanged signal rebuilds the whole list while keeping the selection. The Play button follows
 * the list's current row, and both the button and activating a row end in onPlayClicked. The
 * dialog joins nothing itself and stays open after a request.
 */
#include "LanGamesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "widgets/OpeningSize.h"
#include "widgets/TarvelUI.h"
#include "server/LanServerScanner.h"

namespace {
// Both values sit on column 0 of a row, so that a join never has to take the shown address text
// apart again.
constexpr int AddressRole = Qt::UserRole;
constexpr int PortRole = Qt::UserRole + 1;
}  // namespace

LanGamesDialog::LanGamesDialog(QWidget* parent, bool embedded) : QDialog(parent), m_embedded(embedded)
{
    setWindowTitle(tr("Local Games"));
    setObjectName(QStringLiteral("LanGamesDialog"));
    auto* layout = new QVBoxLayout(this);

    m_status = new QLabel(tr("Searching for local games…"), this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("gameList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({tr("World"), tr("Address")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The world's name is what the user picks by: it takes the room, the address what it needs.
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    m_play = buttons->addButton(tr("Play"), QDialogButtonBox::ActionRole);
    m_play->setObjectName(QStringLiteral("playButton"));
    m_play->setEnabled(false);
    layout->addWidget(buttons);
    connect(m_play, &QPushButton::clicked, this, &LanGamesDialog::onPlayClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &LanGamesDialog::reject);
    // Embedded, the Close button keeps its role and so still leads to reject; only its text
    // changes.
    if (m_embedded) {
        QPushButton* back = buttons->button(QDialogButtonBox::Close);
        back->setText(tr("&Back"));
        Tarvel::UI::attachHoverAnimation(m_play);
        Tarvel::UI::attachHoverAnimation(back);
    }

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) { m_play->setEnabled(current != nullptr); });
    connect(m_list, &QTreeWidget::itemActivated, this, &LanGamesDialog::onPlayClicked);

    m_scanner = new LanServerScanner(this);
    connect(m_scanner, &LanServerScanner::gamesChanged, this, &LanGamesDialog::onGamesChanged);
    // Started after the connection above, so that no report can come before the dialog listens.
    if (!m_scanner->start()) {
        m_status->setText(tr("Could not listen for local games on this network."));
        m_list->setEnabled(false);
    }
    // A list of what others announce, under names of any length: it opens roomy.
    Tarvel::UI::openRoomy(this);
}

void LanGamesDialog::reject()
{
    if (m_embedded) {
        Q_EMIT embeddedFinished(QDialog::Rejected);
        return;
    }
    QDialog::reject();
}

void LanGamesDialog::onGamesChanged(const QList<LanGame>& games)
{
    // The selection is remembered by value, because clearing the list deletes its rows.
    QString address;
    // -1 means that no row was current, so nothing is looked for below.
    int port = -1;
    if (QTreeWidgetItem* current = m_list->currentItem()) {
        address = current->data(0, AddressRole).toString();
        port = current->data(0, PortRole).toInt();
    }
    m_list->clear();
    QTreeWidgetItem* keep = nullptr;
    for (const LanGame& game : games) {
        auto* row = new QTreeWidgetItem(m_list, {game.motd, QStringLiteral("%1:%2").arg(game.address).arg(game.port)});
        row->setData(0, AddressRole, game.address);
        row->setData(0, PortRole, game.port);
        // A game counts as the same by address and port, not by its name: a world that renames
        // itself stays selected.
        if (!keep && port >= 0 && game.address == address && game.port == port)
            keep = row;
    }
    // Making the row current enables Play again through currentItemChanged.
    if (keep)
        m_list->setCurrentItem(keep);
    else
        m_play->setEnabled(false);
    // The label gives way as soon as there is a row and returns with its last text when the list
    // is empty.
    m_status->setVisible(m_list->topLevelItemCount() == 0);
}

void LanGamesDialog::onPlayClicked()
{
    QTreeWidgetItem* current = m_list->currentItem();
    if (!current)
        return;
    Q_EMIT joinRequested(current->data(0, AddressRole).toString(), quint16(current->data(0, PortRole).toUInt()));
}
