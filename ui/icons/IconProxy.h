#pragma once

#include <QIdentityProxyModel>
#include <QPointer>

class QWidget;

// Passes its source through, turning the status words of column 0 ("warning", "error") into
// the icon theme's status icons. Owned by the widget it is made for.
class IconProxy : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit IconProxy(QWidget* parentWidget);
    ~IconProxy() override;

    QVariant data(const QModelIndex& proxyIndex, int role = Qt::DisplayRole) const override;

private Q_SLOTS:
    void widgetGone();

private:
    QWidget* m_parentWidget = nullptr;
};
