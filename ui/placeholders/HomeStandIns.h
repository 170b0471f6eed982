#pragma once

#include <QByteArray>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QWidget>

// Stands in for the hero card's skin view until the 3D one lands: it only ever shows the
// player's flat face, and keeps the skin it is given so the home page can tell what it holds.
class SkinViewport : public QWidget {
public:
    explicit SkinViewport(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("skinViewport"));
        m_layout = new QStackedLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setStackingMode(QStackedLayout::StackAll);
        m_faceLabel = new QLabel(this);
        m_faceLabel->setObjectName(QStringLiteral("heroFace"));
        m_faceLabel->setAlignment(Qt::AlignCenter);
        m_faceLabel->setMinimumSize(96, 96);
        m_layout->addWidget(m_faceLabel);
    }

    void setSkin(const QByteArray& skinData, bool slim)
    {
        if (skinData == m_skinData && slim == m_slim)
            return;
        m_skinData = skinData;
        m_slim = slim;
        m_pending = !skinData.isEmpty();
        m_layout->setCurrentWidget(m_faceLabel);
    }
    void setFace(const QPixmap& face)
    {
        m_face = face;
        updateFaceScale();
    }
    void applySkin() { m_pending = false; }
    void updateFaceScale()
    {
        if (m_face.isNull()) {
            m_faceLabel->setPixmap(QPixmap());
            return;
        }
        const int side = qBound(96, height(), 256);
        m_faceLabel->setPixmap(m_face.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        updateFaceScale();
    }

private:
    QStackedLayout* m_layout = nullptr;
    QLabel* m_faceLabel = nullptr;
    QPixmap m_face;
    QByteArray m_skinData;
    bool m_slim = false;
    bool m_pending = false;
};
