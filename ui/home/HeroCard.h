#pragma once

#include <QWidget>

class LaunchSplitButton;
class QLabel;
class QVBoxLayout;

// The home page's upper left block: the player's name and face above the play button, on a
// dark rounded card lit by the theme's highlight colour.
class HeroCard : public QWidget {
    Q_OBJECT
public:
    explicit HeroCard(QWidget* parent = nullptr);

    QLabel* playerName() const { return m_playerName; }
    QWidget* faceWidget() const { return m_face; }
    LaunchSplitButton* splitButton() const { return m_split; }

    // Puts the widget in the face's place; the old face is deleted later.
    void setFaceWidget(QWidget* face);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_playerName = nullptr;
    QWidget* m_face = nullptr;
    QVBoxLayout* m_layout = nullptr;
    LaunchSplitButton* m_split = nullptr;
};
