/*
 * Shows a skin as a 3D preview when that works and as a flat face picture otherwise, switching
 * between two pages of one stacked layout. setSkin stores the bytes; applySkin saves them to a
 * cache file, loads that file as a SkinModel and hands it to the GL window. m_pending marks bytes
 * not yet applied, and m_shownOnce holds the first applySkin back until the widget has been shown.
 */
#include "SkinViewport.h"

#include <QDir>
#include <QLabel>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTimer>

#include "PSaveFile.h"
#include "SkinOpenGLWindow.h"
#include "skins/SkinModel.h"

const QColor SkinViewport::kHeroFlatColor = QColor(0x12, 0x0f, 0x18);

SkinViewport::SkinViewport(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("skinViewport"));
    m_layout = new QStackedLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Only the current view is shown: the preview is a native window, which covers the face label
    // whatever the stacking order, and without a skin it would draw an untextured body.
    m_layout->setStackingMode(QStackedLayout::StackOne);

    m_faceLabel = new QLabel(this);
    m_faceLabel->setObjectName(QStringLiteral("heroFace"));
    m_faceLabel->setAlignment(Qt::AlignCenter);
    m_faceLabel->setMinimumSize(96, 96);
    m_layout->addWidget(m_faceLabel);

    createGl();
    m_layout->setCurrentWidget(m_faceLabel);
}

SkinViewport::~SkinViewport()
{
    // The window goes before the container that holds it, with its GL objects.
    delete m_glWindow;
    m_glWindow = nullptr;
    m_skinData.clear();
    m_face = QPixmap();
    // The model goes after the window it was handed to, so the window does not outlive it.
    delete m_selectedSkin;
}

bool SkinViewport::glAvailable()
{
    // The static local makes the probe run once per process; later viewports reuse the answer.
    static const bool available = SkinOpenGLWindow::hasOpenGL();
    return available;
}

void SkinViewport::createGl()
{
    if (m_glWindow || !glAvailable())
        return;
    m_glWindow = new SkinOpenGLWindow(this, kHeroFlatColor);
    m_glWindow->setFlatBackground(kHeroFlatColor);
    m_glWindow->update();
    connect(m_glWindow, &SkinOpenGLWindow::glInitFailed, this, &SkinViewport::fallBack);
    // The container takes ownership of the window, so m_glWindow is from here on a borrowed
    // pointer.
    m_glContainer = QWidget::createWindowContainer(m_glWindow, this);
    m_glContainer->setObjectName(QStringLiteral("heroSkin3D"));
    m_glContainer->setMinimumSize(96, 96);
    m_layout->addWidget(m_glContainer);
}

// Drops the 3D page for good: with m_glWindow null, a later applySkin goes straight to the face.
// Deletion is deferred because this slot runs from a signal of the very window being removed.
void SkinViewport::fallBack(const QString& reason)
{
    qWarning() << "SkinViewport: falling back to 2D face, GL init failed:" << reason;
    m_layout->setCurrentWidget(m_faceLabel);
    if (m_glContainer) {
        m_layout->removeWidget(m_glContainer);
        m_glContainer->deleteLater();
        m_glContainer = nullptr;
    }
    if (m_glWindow) {
        // The container deletes the window it holds when it goes; this request then lapses.
        m_glWindow->deleteLater();
        m_glWindow = nullptr;
    }
}

QWidget* SkinViewport::currentView() const
{
    return m_layout->currentWidget();
}

// Identical bytes with the same slim flag return early, so repeating a skin that failed does not
// retry it. Empty bytes discard the model and show the face.
void SkinViewport::setSkin(const QByteArray& skinData, bool slim)
{
    if (skinData == m_skinData && slim == m_slim)
        return;
    m_skinData = skinData;
    m_slim = slim;
    m_pending = true;
    if (skinData.isEmpty()) {
        m_pending = false;
        delete m_selectedSkin;
        m_selectedSkin = nullptr;
        m_layout->setCurrentWidget(m_faceLabel);
        return;
    }
    if (m_shownOnce)
        applySkin();
}

void SkinViewport::applySkin()
{
    if (!m_pending)
        return;
    const auto fallback = [this] {
        m_pending = false;
        m_layout->setCurrentWidget(m_faceLabel);
    };
    // Without a window the skin still counts as handled, so m_pending is cleared.
    if (!m_glWindow)
        return fallback();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/tarvel_hero_skin.png");
    PSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fallback();
    // A short write or a failed commit ends here, before the model is built from the path.
    if (file.write(m_skinData) != m_skinData.size() || !file.commit())
        return fallback();

    delete m_selectedSkin;
    m_selectedSkin = new SkinModel(path);
    if (!m_selectedSkin->isValid()) {
        delete m_selectedSkin;
        m_selectedSkin = nullptr;
        return fallback();
    }
    m_selectedSkin->setModel(m_slim ? SkinModel::SLIM : SkinModel::CLASSIC);
    m_pending = false;
    m_glWindow->updateScene(m_selectedSkin);
    m_layout->setCurrentWidget(m_glContainer);
}

void SkinViewport::setFace(const QPixmap& face)
{
    m_face = face;
    updateFaceScale();
}

void SkinViewport::updateFaceScale()
{
    if (m_face.isNull()) {
        m_faceLabel->setPixmap(QPixmap());
        return;
    }
    // The side follows the height within limits: 50 gives 96, 180 stays 180, 400 gives 256.
    // Scaling starts from the stored original, so repeated resizes do not add up losses.
    const int side = qBound(96, height(), 256);
    m_faceLabel->setPixmap(m_face.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation));
}

void SkinViewport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The zero timer lets the show event finish first. If setSkin applies a skin before it fires,
    // m_pending is already false and the queued call does nothing.
    QTimer::singleShot(0, this, &SkinViewport::applySkin);
}

void SkinViewport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateFaceScale();
}
