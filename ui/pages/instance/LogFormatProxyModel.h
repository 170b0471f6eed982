#pragma once

#include <QFont>
#include <QIdentityProxyModel>

// Gives log rows the console font and the applied theme's colours by level; a level the theme
// has no colour for keeps the source model's own colour.
class LogFormatProxyModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;

    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }

private:
    QFont m_font;
};
