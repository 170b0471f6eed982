#pragma once

#include <QIdentityProxyModel>

// A version list as a single column of version identifiers, for combo boxes.
class VersionBasicModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
