#pragma once

#include <QFont>
#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <optional>

// A header that keeps its size hint until what it is made of changes: its titles, sections,
// font or style. The tree asks for the hint at every layout, and Qt's header forgets its own
// whenever a stretched section is resized, so each keystroke of a search measured every title
// again.
class ListHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ListHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void forget() { m_sizeHint.reset(); }
    QList<bool> hiddenSections() const;

    mutable std::optional<QSize> m_sizeHint;
    // What the kept hint was measured with, beyond the signals that forget it.
    mutable QList<bool> m_hidden;
    mutable QFont m_font;
    mutable QPointer<QStyle> m_style;
    mutable bool m_sortIndicatorShown = false;
    QList<QMetaObject::Connection> m_modelConnections;
};
