#pragma once

#include <QWidget>

// The busy indicator: an arc turning once every 900 ms over a faint circle, in the
// palette's highlight colour.
class TarvelSpinner : public QWidget {
    Q_OBJECT
public:
    explicit TarvelSpinner(QWidget* parent = nullptr);

    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 0;
};
