#pragma once

#include <QComboBox>
#include <QIdentityProxyModel>
#include <QStringList>

// Adds a check state to every item of any source model. Ticks are kept by display text, so they
// survive changes of the source rows. Owned by its CheckComboBox.
class CheckComboModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CheckComboModel(QObject* parent = nullptr);
    ~CheckComboModel() override = default;

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The ticked display texts, in ticking order.
    QStringList checked() const { return m_checked; }

Q_SIGNALS:
    void checkStateChanged();

private:
    QStringList m_checked;
};

// A combo box whose popup is a list of check boxes: clicks tick items while the popup stays
// open, and the closed box shows the ticked texts joined (or a default text).
class CheckComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CheckComboBox(QWidget* parent = nullptr);
    ~CheckComboBox() override = default;

    void setSourceModel(QAbstractItemModel* model);
    void setSeparator(const QString& separator) { m_separator = separator; }
    void setDefaultText(const QString& text) { m_defaultText = text; }
    QString separator() const { return m_separator; }
    QString defaultText() const { return m_defaultText; }

    QStringList checkedItems() const;
    void hidePopup() override;

    void emitCheckedItemsChanged();
    void toggleCheckState(int index);

public Q_SLOTS:
    void setCheckedItems(const QStringList& items);

Q_SIGNALS:
    void checkedItemsChanged(const QStringList& items);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_defaultText;
    QString m_separator;
    bool m_pressedOnItem = false;
};
