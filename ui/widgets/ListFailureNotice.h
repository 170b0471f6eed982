#pragma once

#include <QWidget>

class QAbstractItemView;
class QLabel;
class QPushButton;

// Tells over an empty list that it could not be loaded, with the reason as plain text, and offers
// to load it again. It covers the view's viewport while shown; the page hides it when it loads
// again and shows it when loading fails. Owned by the view's viewport.
class ListFailureNotice : public QWidget {
    Q_OBJECT
public:
    explicit ListFailureNotice(QAbstractItemView* view);

    void showFailure(const QString& reason);
    QString text() const;

Q_SIGNALS:
    void retryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_label;
    QPushButton* m_retryButton;
};
