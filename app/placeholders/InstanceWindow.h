#pragma once

#include <QCloseEvent>
#include <QMainWindow>
#include <memory>

#include "BaseInstance.h"

// Placeholder for the per-instance window: an empty window named after the instance, with
// no pages to select or apply. The real window replaces this file.
class InstanceWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit InstanceWindow(std::shared_ptr<BaseInstance> instance, QWidget* parent = nullptr)
        : QMainWindow(parent), m_instance(std::move(instance))
    {
        setWindowTitle(m_instance->name());
    }

    std::shared_ptr<BaseInstance> instance() const { return m_instance; }
    bool selectPage(const QString& pageId)
    {
        Q_UNUSED(pageId)
        return false;
    }
    // Saves every page in order; false when one refuses.
    bool applyAllPages() { return true; }

Q_SIGNALS:
    void isClosing();

protected:
    void closeEvent(QCloseEvent* event) override
    {
        Q_EMIT isClosing();
        event->accept();
    }

private:
    std::shared_ptr<BaseInstance> m_instance;
};
