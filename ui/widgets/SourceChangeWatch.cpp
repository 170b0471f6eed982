/*
 * Ties a receiver's callbacks to the change signals of one model at a time, dropping the
 * connections to the former model first. Layout changes, resets and row changes call forgetAll
 * both before and after they happen, so anything read in between is dropped too. Column changes
 * call it only afterwards.
 */
#include "SourceChangeWatch.h"

#include <utility>

void SourceChangeWatch::watch(QAbstractItemModel* model,
                              QObject* receiver,
                              const std::function<void()>& forgetAll,
                              const RowsForget& forgetRows)
{
    // A destroyed model reads as null through the QPointer, so a new one at the same address is
    // still connected. On this return the callbacks passed in are ignored and the earlier ones
    // stay in force.
    if (model && model == m_model && receiver == m_receiver && !m_connections.isEmpty())
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_model = model;
    m_receiver = receiver;
    if (!model)
        return;
    // Taking no arguments, this one lambda fits signals of differing signatures. It holds a copy
    // of forgetAll, as the reference ends with the call.
    const auto all = [forgetAll] { forgetAll(); };
    if (forgetRows) {
        // With the receiver as context, Qt drops the connection when the receiver is destroyed.
        m_connections.append(QObject::connect(
            model, &QAbstractItemModel::dataChanged, receiver,
            [forgetRows](const QModelIndex& topLeft, const QModelIndex& bottomRight) { forgetRows(topLeft, bottomRight); }));
    } else {
        m_connections.append(QObject::connect(model, &QAbstractItemModel::dataChanged, receiver, all));
    }
    m_connections += {
        QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, receiver, all),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsInserted, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::rowsMoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::columnsInserted, receiver, all),
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::columnsMoved, receiver, all),
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, receiver, all),
        QObject::connect(model, &QAbstractItemModel::modelReset, receiver, all),
    };
}
