#pragma once

#include <QObject>
#include <memory>
#include <utility>

// Shared and unique owners for QObjects whose deletion must wait for their event loop,
// so a signal being delivered never finds its sender gone.
template <typename T>
class shared_qobject_ptr : public std::shared_ptr<T> {
public:
    constexpr shared_qobject_ptr() noexcept = default;
    constexpr shared_qobject_ptr(std::nullptr_t) noexcept {}

    explicit shared_qobject_ptr(T* object) : std::shared_ptr<T>(object, &shared_qobject_ptr::deleteLater) {}

    template <typename Derived>
    shared_qobject_ptr(const shared_qobject_ptr<Derived>& other) noexcept : std::shared_ptr<T>(other)
    {}

    template <typename Derived>
    shared_qobject_ptr(const std::shared_ptr<Derived>& other) noexcept : std::shared_ptr<T>(other)
    {}

    void reset(T* object = nullptr)
    {
        if (object)
            std::shared_ptr<T>::reset(object, &shared_qobject_ptr::deleteLater);
        else
            std::shared_ptr<T>::reset();
    }

private:
    static void deleteLater(T* object)
    {
        if (object)
            object->deleteLater();
    }
};

template <typename T, typename... Args>
shared_qobject_ptr<T> makeShared(Args&&... args)
{
    return shared_qobject_ptr<T>(new T(std::forward<Args>(args)...));
}
