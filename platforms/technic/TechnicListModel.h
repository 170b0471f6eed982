#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

#include "NetJob.h"
#include "TechnicModpack.h"

namespace Technic {

// The packs of the Technic platform behind the Technic page: trending packs, a text search, or
// one pack by "#slug" or by its pasted address, with their logos fetched once into the HTTP
// cache. Made by the page, which it lives as long as.
class ListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class SearchState { None = 0, ResetRequested = 1, Finished = 2 };
    enum class SearchMode { List = 0, Single = 1 };

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Searches for a term typed on the page; the same term again does nothing.
    void startSearch(const QString& term);
    // The search job while it runs, else null.
    NetJob::Ptr runningSearchJob() const;
    void performSearch();

    void requestLogo(const QString& logo, const QString& url);
    // Calls back at once with the cached file when the logo is loaded; otherwise only starts
    // its download and never calls back.
    void lookupLogo(const QString& logo, const QString& url, const std::function<void(const QString&)>& callback);

    SearchState searchState() const { return m_searchState; }
    SearchMode searchMode() const { return m_searchMode; }

Q_SIGNALS:
    // A search ended without a list, with the reason as plain text; the same term searches again.
    void searchFailed(const QString& reason);

private Q_SLOTS:
    void searchRequestFinished(QByteArray* responsePtr);
    void searchRequestFailed(const QString& reason);
    void logoFailed(QString logo);
    void logoLoaded(QString logo, QString out);

private:
    void failSearch(const QString& reason);
    QString logoPath(const QString& logo) const;

    QList<Modpack> m_modpacks;
    QStringList m_failedLogos;
    QList<NetJob::Ptr> m_logoJobs;
    QStringList m_loadingLogos;
    QMap<QString, QIcon> m_logoMap;
    QString m_currentSearchTerm;
    SearchState m_searchState = SearchState::None;
    SearchMode m_searchMode = SearchMode::List;
    NetJob::Ptr m_jobPtr;
};

}  // namespace Technic
