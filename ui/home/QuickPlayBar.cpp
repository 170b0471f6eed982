/*
 * Reads the saved servers of a game folder and shows them as clickable chips, or a hint when there
 * are none. setGameRoot stores the folder and queues reload(), which takes the list from m_cache
 * or parses the file again when its modification time differs. Parsing errors leave
 * readQuickServers as exceptions and end in reload(), where they become an empty list. Each chip
 * carries its own address and folder, so a click does not depend on what the bar holds by then.
 */
#include "QuickPlayBar.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "ChipRow.h"

#include "FileSystem.h"
#include "StringUtils.h"
#include "nbt/io/stream_reader.h"
#include "nbt/nbt_tags.h"
#include "themes/Rainbow.h"
#include "widgets/TarvelUI.h"

namespace {

constexpr int MaxChips = 5;
// The limit includes the ellipsis: a name of 30 characters is cut to 21 plus the ellipsis, while
// one of 22 stays whole.
constexpr int MaxChipText = 22;

QString stringOf(const nbt::tag_compound& compound, const char* key)
{
    // has_key also checks the type, so a missing key and one holding something other than a string
    // both give an empty result instead of an exception from at() or as().
    if (!compound.has_key(key, nbt::tag_type::String))
        return {};
    return QString::fromStdString(compound.at(key).as<nbt::tag_string>().get());
}

}  // namespace

QList<ServersDat::QuickServer> ServersDat::readQuickServers(const QString& path, int limit)
{
    QList<QuickServer> servers;
    const QByteArray bytes = FS::read(path);
    auto [name, root] = nbt::io::read_compound(bytes.constData(), std::size_t(bytes.size()));
    // A root that has a name, or that lacks a "servers" list, yields an empty result and not an
    // exception.
    if (!name.empty() || !root || !root->has_key("servers", nbt::tag_type::List))
        return servers;
    for (const nbt::value& element : root->at("servers").as<nbt::tag_list>()) {
        // The limit counts servers taken, not entries seen: with a limit of 5, two entries without
        // an address are passed over and the seventh can still be used.
        if (servers.size() >= limit)
            break;
        if (element.get_type() != nbt::tag_type::Compound)
            continue;
        const auto& entry = element.as<nbt::tag_compound>();
        QuickServer server;
        server.address = stringOf(entry, "ip");
        if (server.address.isEmpty())
            continue;
        server.name = stringOf(entry, "name");
        // The chip needs some text, so the address stands in for a missing name.
        if (server.name.isEmpty())
            server.name = server.address;
        // Data that is not an image leaves the pixmap null, and reload() then makes a chip with
        // text only. The server itself is still offered.
        const QByteArray icon = QByteArray::fromBase64(stringOf(entry, "icon").toLatin1());
        if (!icon.isEmpty())
            server.icon.loadFromData(icon);
        servers.append(server);
    }
    return servers;
}

QuickPlayBar::QuickPlayBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("quickPlayBar"));
    // The fixed height keeps the layout from jumping when chips and hint change places; the
    // margins leave 40 of the 56 pixels for them.
    setFixedHeight(56);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 8, 18, 8);
    layout->setSpacing(10);

    auto* caption = new QLabel(tr("QUICK PLAY"), this);
    caption->setObjectName(QStringLiteral("quickPlayCaption"));
    caption->setFont(Tarvel::UI::pixelFont(9, true));
    layout->addWidget(caption);

    // Five chips of long names are wider than a small screen: the row shows those that fit.
    m_chips = new ChipRow(this);
    m_chips->setObjectName(QStringLiteral("quickPlayChips"));
    m_chips->setSpacing(8);
    layout->addWidget(m_chips);

    m_empty = new QLabel(tr("No saved servers yet"), this);
    m_empty->setObjectName(QStringLiteral("quickPlayEmpty"));
    layout->addWidget(m_empty);
    layout->addStretch(1);
    Tarvel::UI::followTheme(this, [this] { followTheme(); });
}

void QuickPlayBar::followTheme()
{
    // A theme whose style sheet names the hint colours it; under any other the bar lies on the
    // window's colour, and the hint is the window's text faded toward it only as far as it reads.
    QString sheet;
    if (!qApp->styleSheet().contains(QLatin1String("quickPlayEmpty"))) {
        const QColor background = palette().color(QPalette::Active, QPalette::Window);
        const QColor text = palette().color(QPalette::Active, QPalette::WindowText);
        QColor hint = Rainbow::textOn(background, text);
        // The strongest fade is tried first: 0.45, then 0.40 and so on, until the contrast with
        // the background reaches 4.5. If no step gets there, the colour from textOn stays.
        for (double fade = 0.45; fade > 0; fade -= 0.05) {
            const QColor faded = Rainbow::mix(text, background, fade);
            if (Rainbow::contrast(faded, background) >= 4.5) {
                hint = faded;
                break;
            }
        }
        sheet = QStringLiteral("color: %1; background: transparent;").arg(hint.name(QColor::HexRgb));
    }
    if (m_empty->styleSheet() != sheet)
        m_empty->setStyleSheet(sheet);
}

void QuickPlayBar::setGameRoot(const QString& gameRoot)
{
    if (gameRoot == m_gameRoot)
        return;
    m_gameRoot = gameRoot;
    if (m_reloadPending)
        return;
    // The timer reads m_gameRoot when it fires. After a call with A and one with B in the same
    // pass, the second returns early and the single reload shows B.
    m_reloadPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before reload(), so that a folder change made while it runs can queue another
        // one.
        m_reloadPending = false;
        reload();
    });
}

void QuickPlayBar::reload()
{
    m_chips->clear();

    QList<ServersDat::QuickServer> servers;
    if (!m_gameRoot.isEmpty()) {
        const QString path = FS::PathCombine(m_gameRoot, QStringLiteral("servers.dat"));
        const QFileInfo file(path);
        // The time is taken before the file is read. If the file is written in between, the cache
        // holds the older time and the next reload reads it again.
        const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
        const auto cached = m_cache.constFind(m_gameRoot);
        // Two invalid times compare equal, so a folder still without the file is answered from the
        // cache. Once the file appears its valid time differs, and it is read.
        if (cached != m_cache.constEnd() && cached->modified == modified) {
            servers = cached->servers;
        } else {
            if (file.exists()) {
                try {
                    servers = ServersDat::readQuickServers(path, MaxChips);
                } catch (const std::exception&) {
                    // A broken list offers nothing; the servers page reports it.
                    servers.clear();
                }
            }
            // Kept for a missing or broken file too, so an unchanged one is not read again.
            m_cache.insert(m_gameRoot, ParsedServers{modified, servers});
        }
    }

    // Exactly one of hint and chip row is visible.
    m_empty->setVisible(servers.isEmpty());
    m_chips->setVisible(!servers.isEmpty());
    for (int i = 0; i < servers.size() && i < MaxChips; ++i) {
        const ServersDat::QuickServer& server = servers.at(i);
        auto* chip = new QToolButton(m_chips);
        chip->setObjectName(QStringLiteral("quickPlayChip"));
        if (server.icon.isNull()) {
            chip->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            chip->setIcon(QIcon(server.icon));
            chip->setIconSize(QSize(20, 20));
        }
        // Shortened before each "&" is doubled, so the cut never splits a pair.
        const QString name = server.name.size() > MaxChipText ? server.name.left(MaxChipText - 1) + QStringLiteral("\u2026") : server.name;
        chip->setText(StringUtils::plainButtonText(name));
        // servers.dat may come with a pack; a shortened name is whole in the tip, above the address.
        const QString tip = name == server.name ? server.address : server.name + QLatin1Char('\n') + server.address;
        chip->setToolTip(StringUtils::plainToolTip(tip));
        chip->setCursor(Qt::PointingHandCursor);
        Tarvel::UI::markKeyboardFocus(chip);
        const QString address = server.address;
        // The folder is captured by value because m_gameRoot changes at once in setGameRoot, while
        // the old chips stay until the queued reload. A click in that gap still pairs the address
        // with the folder it came from.
        connect(chip, &QToolButton::clicked, this, [this, address, root = m_gameRoot] { Q_EMIT serverClicked(address, root); });
        m_chips->addChip(chip);
    }
}
