/*
 * Holds the choice as one flag per mod name and changes it in two ways. Clicks and the pack's
 * defaults go through setMod(), which guards against loops, and applyRules(), which calls setMod()
 * again for group members, dependencies and dependents. Bulk changes (recommended set, clearing,
 * share code) write the flags directly, then rebuild or empty dependentsOf and refresh the check
 * column with one signal. That map, from a mod to the chosen mods that need it, has to match the
 * flags, since switching a mod off relies on it.
 */
#include "AtlOptionalModListModel.h"

#include <QColor>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPalette>
#include <QUrl>

#include "ATLShareCode.h"
#include "ApiDownload.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "Json.h"
#include "SizeLimitValidator.h"
#include "StringUtils.h"
#include "content/PackColours.h"
#include "content/UserPrompt.h"

namespace {

QString apiBase()
{
    const auto* services = Tarvel::services();
    return services ? services->atlApiBaseUrl() : BuildConfig.atlApiBaseUrl;
}

QNetworkAccessManager* network()
{
    auto* services = Tarvel::services();
    return services ? services->network() : nullptr;
}

}  // namespace

AtlOptionalModListModel::AtlOptionalModListModel(QObject* parent,
                                                 const ATLauncher::PackVersion& version,
                                                 QVector<ATLauncher::VersionMod> mods)
    : QAbstractListModel(parent), packVersion(version), optionalMods(std::move(mods))
{
    // The name index must be complete before the first setMod() below, which looks up dependencies
    // in it. If two rows share a name, the later row wins here and both share one flag.
    for (int row = 0; row < optionalMods.size(); ++row)
        rowByName.insert(optionalMods.at(row).name, row);
    // Everything starts off and the pack's defaults then go through the same rules as a click:
    // a default mod keeps the dependencies it turned on, also those listed after it.
    for (const ATLauncher::VersionMod& mod : std::as_const(optionalMods))
        selectionByName.insert(mod.name, false);
    for (int row = 0; row < optionalMods.size(); ++row) {
        const ATLauncher::VersionMod& mod = optionalMods.at(row);
        // No signals are needed here: no view can be attached while the constructor runs.
        if (mod.selected)
            setMod(mod, row, true, false);
    }
}

AtlOptionalModListModel::~AtlOptionalModListModel()
{
    dropShareCodeJob();
}

void AtlOptionalModListModel::dropShareCodeJob()
{
    // Called by both the destructor and useShareCode(), with or without a running request.
    // Disconnecting comes before the abort, since a failure reported by abort() would run
    // shareCodeFailure(), which resets the same pointer in the middle of this function.
    if (!shareCodeJob)
        return;
    // The old answer must not land after the request was replaced or the model went away.
    disconnect(shareCodeJob.get(), nullptr, this, nullptr);
    if (shareCodeJob->isRunning())
        shareCodeJob->abort();
    // The job goes before the buffer it fills.
    shareCodeJob.reset();
    m_shareCodeResponse.reset();
}

int AtlOptionalModListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(optionalMods.size());
}

int AtlOptionalModListModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant AtlOptionalModListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= optionalMods.size())
        return {};
    const ATLauncher::VersionMod& mod = optionalMods.at(row);
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == NameColumn)
                return mod.name;
            if (index.column() == DescriptionColumn)
                return mod.description;
            return {};
        case Qt::ToolTipRole:
            // As the cell shows it: the pack writes it.
            if (index.column() == DescriptionColumn)
                return StringUtils::plainToolTip(mod.description);
            return {};
        case Qt::ForegroundRole:
            // A mod names its colour and the pack's table holds the digits without the leading #:
            // a table value of ff8800 becomes #ff8800. An unknown name or a value QColor cannot
            // parse gives no colour, so the view uses its own.
            if (!mod.colour.isEmpty() && packVersion.colours.contains(mod.colour)) {
                const QColor colour(QLatin1Char('#') + packVersion.colours.value(mod.colour));
                if (!colour.isValid())
                    return {};
                // The pack picks its colours for one background: here they lie on the rows of a
                // list in the application's colours.
                const QPalette palette = QGuiApplication::palette();
                return PackColours::readable(
                    colour, {palette.color(QPalette::Active, QPalette::Base), palette.color(QPalette::Active, QPalette::AlternateBase)});
            }
            return {};
        case Qt::CheckStateRole:
            // Only this column answers the role; a value for the other two would make the view
            // draw check boxes there as well.
            if (index.column() == EnabledColumn)
                return selectionByName.value(mod.name) ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return {};
    }
}

QVariant AtlOptionalModListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
        case EnabledColumn:
            return QString();
        case NameColumn:
            return QStringLiteral("Name");
        case DescriptionColumn:
            return QStringLiteral("Description");
        default:
            return {};
    }
}

Qt::ItemFlags AtlOptionalModListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractListModel::flags(index);
    // Without this flag the standard delegate shows the box but does not pass clicks on to
    // setData().
    if (index.isValid() && index.column() == EnabledColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool AtlOptionalModListModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (role != Qt::CheckStateRole)
        return false;
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= optionalMods.size())
        return false;
    const ATLauncher::VersionMod mod = optionalMods.at(row);
    const bool selected = selectionByName.value(mod.name);
    // Only switching on asks, and only if the pack has a text for the warning's key. Dependencies
    // that applyRules() switches on go through setMod() and are not asked about.
    if (!selected && !mod.warning.isEmpty() && packVersion.warnings.contains(mod.warning)) {
        // One arg() call fills both places at once, so a "%2" inside the pack's warning stays
        // plain text.
        UserPrompt::Question question;
        question.title = tr("Warning");
        // The warning is the pack's text: escaped inside the question's markup.
        question.text = QStringLiteral("%1<br><br>%2")
                            .arg(packVersion.warnings.value(mod.warning).toHtmlEscaped(),
                                 tr("Are you sure that you want to enable this mod?").toHtmlEscaped());
        question.richText = true;
        // A refusal leaves the flag as it was but still counts as a handled edit, hence true.
        if (UserPrompt::askUser(question) != UserPrompt::Answer::Yes)
            return true;
    }
    // The new state is the opposite of the flag read above, not the value the view passed in.
    setMod(mod, row, !selected, true);
    return true;
}

void AtlOptionalModListModel::setMod(const ATLauncher::VersionMod& mod, int row, bool enable, bool emitChange)
{
    // The first test ends most recursion, because a mod already in the wanted state spreads
    // nothing. The second catches loops. Say A needs B and both are in one group: switching A on
    // switches B on, B's group rule then tries to switch A off, and that call is ignored because A
    // is still being changed. Both end up on.
    if (selectionByName.value(mod.name) == enable || m_changing.contains(mod.name))
        return;
    m_changing.insert(mod.name);
    applyRules(mod, row, enable, emitChange);
    m_changing.remove(mod.name);
}

void AtlOptionalModListModel::applyRules(const ATLauncher::VersionMod& mod, int row, bool enable, bool emitChange)
{
    const ATLauncher::VersionMod& self = mod;
    // The flag is set before any rule runs, so nested calls that come back to this mod see its new
    // state.
    selectionByName.insert(self.name, enable);

    if (enable) {
        // Exclusion runs before the dependencies are switched on, so a dependency from the same
        // group is on at the end. A mod without a group excludes nothing.
        if (!self.group.isEmpty()) {
            for (int other = 0; other < optionalMods.size(); ++other) {
                // A row of the same name is this mod itself.
                if (other == row || optionalMods.at(other).name == self.name)
                    continue;
                if (optionalMods.at(other).group == self.group)
                    setMod(optionalMods.at(other), other, false, emitChange);
            }
        }
        // Names that are not rows of this model cannot be switched here and are skipped.
        for (const QString& name : self.depends) {
            const auto found = rowByName.constFind(name);
            if (found == rowByName.constEnd())
                continue;
            setMod(optionalMods.at(found.value()), found.value(), true, emitChange);
            // Recorded even if the dependency was already on and setMod() did nothing; otherwise
            // it could be dropped while this mod still needs it.
            dependentsOf[name].append(self.name);
        }
    } else {
        // Takes this mod off the list of each dependency. If A and B both need a hidden mod,
        // switching A off leaves B on its list and the hidden mod stays; switching B off empties
        // the list and the hidden mod goes too. A visible dependency stays on, as the user can
        // switch it off.
        for (const QString& name : self.depends) {
            const auto found = rowByName.constFind(name);
            if (found == rowByName.constEnd())
                continue;
            QStringList& dependents = dependentsOf[name];
            dependents.removeAll(self.name);
            const ATLauncher::VersionMod& dependency = optionalMods.at(found.value());
            if (dependency.effectivelyHidden && dependents.isEmpty())
                setMod(dependency, found.value(), false, emitChange);
        }
        // A copy, because each dependent switched off below removes itself from this very list in
        // dependentsOf.
        const QStringList dependents = dependentsOf.value(self.name);
        for (const QString& name : dependents) {
            const auto found = rowByName.constFind(name);
            if (found == rowByName.constEnd())
                continue;
            setMod(optionalMods.at(found.value()), found.value(), false, emitChange);
        }
    }

    // Reports this row only. Mods changed along the way have reported theirs from their own nested
    // calls.
    if (emitChange)
        Q_EMIT dataChanged(index(row, EnabledColumn), index(row, EnabledColumn));
}

void AtlOptionalModListModel::columnChanged()
{
    // With no rows the last index would be row -1.
    if (optionalMods.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, EnabledColumn), index(int(optionalMods.size()) - 1, EnabledColumn));
}

void AtlOptionalModListModel::addDependencies()
{
    // A chosen mod without the mods it needs would install a broken pack. Groups stay as chosen.
    dependentsOf.clear();
    QList<int> pending;
    for (int row = 0; row < optionalMods.size(); ++row) {
        if (selectionByName.value(optionalMods.at(row).name))
            pending.append(row);
    }
    // Works through the chosen rows and whatever they pull in. If A needs B and B needs C, with
    // only A chosen, the queue goes A, B, C; all three end up on, B lists A as its dependent and C
    // lists B. The visited set ends dependency circles.
    QSet<int> visited;
    while (!pending.isEmpty()) {
        const int row = pending.takeFirst();
        if (visited.contains(row))
            continue;
        visited.insert(row);
        const ATLauncher::VersionMod& mod = optionalMods.at(row);
        for (const QString& name : mod.depends) {
            const auto found = rowByName.constFind(name);
            if (found == rowByName.constEnd())
                continue;
            QStringList& dependents = dependentsOf[name];
            // Keeps the list free of repeats when a mod names a dependency twice or shares its
            // name with another row.
            if (!dependents.contains(mod.name))
                dependents.append(mod.name);
            // Written directly instead of through setMod(), which would apply the group rule and
            // switch other chosen mods off.
            selectionByName.insert(name, true);
            pending.append(found.value());
        }
    }
}

void AtlOptionalModListModel::selectRecommended()
{
    for (const ATLauncher::VersionMod& mod : std::as_const(optionalMods))
        selectionByName.insert(mod.name, mod.recommended);
    addDependencies();
    columnChanged();
}

void AtlOptionalModListModel::clearAll()
{
    for (const ATLauncher::VersionMod& mod : std::as_const(optionalMods))
        selectionByName.insert(mod.name, false);
    // With nothing chosen, nobody needs anything. Entries left here would later keep a hidden
    // dependency on for a mod that is off.
    dependentsOf.clear();
    columnChanged();
}

QVector<QString> AtlOptionalModListModel::selectedModNames() const
{
    QVector<QString> names;
    for (const ATLauncher::VersionMod& mod : optionalMods) {
        if (selectionByName.value(mod.name))
            names.append(mod.name);
    }
    return names;
}

void AtlOptionalModListModel::useShareCode(const QString& code)
{
    // Comes first so that a late answer to the earlier code cannot overwrite the choice made by
    // this one.
    dropShareCodeJob();
    shareCodeJob.reset(new NetJob(QStringLiteral("Atl::Request"), network()));
    // The code is one path segment, whatever the user typed.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(code));
    // A typed "a/b" is sent as "a%2Fb", so it cannot reach another path of the API.
    auto [download, response] =
        Net::ApiDownload::makeByteArray(QUrl(apiBase() + QStringLiteral("share-codes/") + segment), Net::Resend::Safe);
    // Read into memory: a larger answer is refused.
    download->addValidator(
        new Net::SizeLimitValidator(16 * 1024 * 1024, tr("The answer of the ATLauncher share code service is too large.")));
    shareCodeJob->addNetAction(download);
    m_shareCodeResponse = response;
    // The success handler uses this bare pointer; m_shareCodeResponse keeps the buffer alive until
    // then.
    QByteArray* buffer = response.get();
    connect(shareCodeJob.get(), &Task::succeeded, this, [this, buffer] { shareCodeSuccess(buffer); });
    connect(shareCodeJob.get(), &Task::failed, this, &AtlOptionalModListModel::shareCodeFailure);
    shareCodeJob->start();
}

void AtlOptionalModListModel::shareCodeFailure(const QString& reason)
{
    // The current choice stays as it is; the failure only goes to the log.
    qWarning() << "Failed to fetch the ATLauncher share code:" << reason;
    shareCodeJob.reset();
    m_shareCodeResponse.reset();
}

void AtlOptionalModListModel::shareCodeSuccess(QByteArray* responsePtr)
{
    // Copied before the resets below, which can free the buffer. A null pointer becomes an empty
    // body, which the JSON parser rejects.
    const QByteArray body = responsePtr ? *responsePtr : QByteArray();
    shareCodeJob.reset();
    m_shareCodeResponse.reset();

    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning() << "Error while parsing JSON response from ATL at" << parseError.offset << "reason:" << parseError.errorString();
        qWarning() << body;
        return;
    }

    ATLauncher::ShareCodeResponse response;
    try {
        ATLauncher::loadShareCodeResponse(response, document.object());
    } catch (const Json::JsonException& e) {
        qDebug() << QString::fromUtf8(body);
        qWarning() << "Error while reading response from ATLauncher:" << e.cause();
        return;
    }
    // The last of the checks. The flags are untouched up to here, so an unusable answer leaves the
    // user's choice in place.
    if (response.error) {
        qWarning() << "ATLauncher API Response Error" << response.message;
        return;
    }

    // The answer replaces the choice instead of adding to it: a mod it does not mention ends up
    // off, unless another chosen mod depends on it.
    for (const ATLauncher::VersionMod& mod : std::as_const(optionalMods))
        selectionByName.insert(mod.name, false);
    for (const ATLauncher::ShareCodeMod& mod : std::as_const(response.data.mods)) {
        // A name the pack does not list would otherwise turn up among the chosen ones.
        if (rowByName.contains(mod.name))
            selectionByName.insert(mod.name, mod.selected);
    }
    addDependencies();
    columnChanged();
}
