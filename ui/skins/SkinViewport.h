#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "SkinProvider.h"

class QLabel;
class QStackedLayout;
class SkinModel;
class SkinOpenGLWindow;

// The home page's view of the selected account's skin: the 3D preview on a plain dark background,
// falling back to the flat face picture whenever 3D is not possible.
class SkinViewport : public QWidget, public SkinProvider {
    Q_OBJECT
public:
    explicit SkinViewport(QWidget* parent = nullptr);
    ~SkinViewport() override;

    static const QColor kHeroFlatColor;

    void setSkin(const QByteArray& skinData, bool slim);
    void setFace(const QPixmap& face);
    void applySkin();
    void updateFaceScale();

    SkinModel* getSelectedSkin() override { return m_selectedSkin; }
    QHash<QString, QImage> capes() override { return {}; }

    // The widget on top: the face label or the 3D preview's container.
    QWidget* currentView() const;
    SkinOpenGLWindow* glWindow() const { return m_glWindow; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool glAvailable();
    void createGl();
    void fallBack(const QString& reason);

    QStackedLayout* m_layout = nullptr;
    QLabel* m_faceLabel = nullptr;
    QWidget* m_glContainer = nullptr;
    SkinOpenGLWindow* m_glWindow = nullptr;
    SkinModel* m_selectedSkin = nullptr;
    QPixmap m_face;
    QByteArray m_skinData;
    bool m_slim = false;
    bool m_shownOnce = false;
    bool m_pending = false;
};
