#pragma once

#include <QListView>

// The page list: as wide as its widest row, re-measured when its scroll bar comes or goes.
class PageView : public QListView {
public:
    explicit PageView(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
