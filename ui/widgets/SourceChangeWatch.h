#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <functional>

// For a proxy that keeps what it read of its source's rows: calls forgetAll on every change of
// the rows, and forgetRows (when given, otherwise forgetAll) with the range of changed data.
// Watched before the proxy hands the source to QSortFilterProxyModel::setSourceModel, these run
// ahead of the base class's own handlers, so that it never sorts or filters on what was read
// before a change.
class SourceChangeWatch {
public:
    using RowsForget = std::function<void(const QModelIndex& topLeft, const QModelIndex& bottomRight)>;

    // Stops watching the former source; a null model is watched for nothing. The source watched
    // already keeps its connections: the base class keeps its own for a source set again, and
    // connected anew these would come behind them.
    void watch(QAbstractItemModel* model, QObject* receiver, const std::function<void()>& forgetAll, const RowsForget& forgetRows = {});

private:
    QList<QMetaObject::Connection> m_connections;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QObject> m_receiver;
};
