#include "CheckComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

CheckComboModel::CheckComboModel(QObject* parent) : QIdentityProxyModel(parent)
{
}

Qt::ItemFlags CheckComboModel::flags(const QModelIndex& index) const
{
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable;
}

QVariant CheckComboModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole) {
        const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
        return m_checked.contains(text) ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole)
        return QIdentityProxyModel::data(index, Qt::DisplayRole);
    // Decorations and other roles of the source would clutter the popup.
    return {};
}

bool CheckComboModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    const QString text = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    if (value.toInt() == Qt::Checked) {
        if (!m_checked.contains(text))
            m_checked.append(text);
    } else {
        m_checked.removeOne(text);
    }
    Q_EMIT dataChanged(index, index);
    Q_EMIT checkStateChanged();
    return true;
}

CheckComboBox::CheckComboBox(QWidget* parent) : QComboBox(parent), m_separator(QStringLiteral(", "))
{
    view()->installEventFilter(this);
    view()->window()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    installEventFilter(this);
}

void CheckComboBox::setSourceModel(QAbstractItemModel* sourceModel)
{
    auto* checkModel = new CheckComboModel(this);
    checkModel->setSourceModel(sourceModel);
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    setModel(checkModel);
    connect(this, &QComboBox::activated, this, &CheckComboBox::toggleCheckState);
    connect(checkModel, &CheckComboModel::checkStateChanged, this, &CheckComboBox::emitCheckedItemsChanged);
    connect(checkModel, &CheckComboModel::rowsInserted, this, &CheckComboBox::emitCheckedItemsChanged);
    connect(checkModel, &CheckComboModel::rowsRemoved, this, &CheckComboBox::emitCheckedItemsChanged);
}

QStringList CheckComboBox::checkedItems() const
{
    if (auto* checkModel = qobject_cast<CheckComboModel*>(model()))
        return checkModel->checked();
    return {};
}

void CheckComboBox::setCheckedItems(const QStringList& items)
{
    for (const QString& text : items) {
        const int row = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (row >= 0)
            setItemData(row, Qt::Checked, Qt::CheckStateRole);
    }
}

void CheckComboBox::emitCheckedItemsChanged()
{
    Q_EMIT checkedItemsChanged(checkedItems());
}

void CheckComboBox::toggleCheckState(int index)
{
    const QVariant state = itemData(index, Qt::CheckStateRole);
    if (state.isValid())
        setItemData(index, state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    emitCheckedItemsChanged();
}

void CheckComboBox::hidePopup()
{
    // A click on an item ticks it; the popup stays open for the next one.
    if (!m_pressedOnItem)
        QComboBox::hidePopup();
}

bool CheckComboBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            m_pressedOnItem = view()->indexAt(pos).isValid() && view()->rect().contains(pos);
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (watched == this && (key == Qt::Key_Up || key == Qt::Key_Down)) {
                showPopup();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                QComboBox::hidePopup();
                return true;
            }
            if (key == Qt::Key_Escape)
                QComboBox::hidePopup();
            return false;
        }
        case QEvent::Wheel:
            return watched == this;
        default:
            return false;
    }
}

void CheckComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));

    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QStringList items = checkedItems();
    opt.currentText = items.isEmpty() ? m_defaultText : items.join(m_separator);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}
