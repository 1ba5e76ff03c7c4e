#pragma once

// An optional value kept out of line and shared between copies: one pointer
// in the record that holds it, the value itself allocated only when present,
// and copied only when a shared copy is written to (copy on write). It reads
// and writes like std::optional, so a record can hold a large member that is
// usually absent without paying its size in every instance.

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QSharedData>

#include <optional>
#include <type_traits>
#include <utility>

namespace halvery {

template <class T> struct IsStdOptional : std::false_type
{
};
template <class T> struct IsStdOptional<std::optional<T>> : std::true_type
{
};

template <class T> class SharedOptional
{
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) { }
    SharedOptional(const T &value)
        : m_d(new Node(value))
    {
    }
    SharedOptional(T &&value)
        : m_d(new Node(std::move(value)))
    {
    }
    SharedOptional(const std::optional<T> &value)
    {
        if (value)
            m_d = new Node(*value);
    }
    SharedOptional(std::optional<T> &&value)
    {
        if (value)
            m_d = new Node(std::move(*value));
    }

    SharedOptional &operator=(std::nullopt_t)
    {
        m_d.reset();
        return *this;
    }
    SharedOptional &operator=(const T &value) { return *this = SharedOptional(value); }
    SharedOptional &operator=(T &&value) { return *this = SharedOptional(std::move(value)); }
    SharedOptional &operator=(const std::optional<T> &value) { return *this = SharedOptional(value); }
    SharedOptional &operator=(std::optional<T> &&value) { return *this = SharedOptional(std::move(value)); }

    [[nodiscard]] bool has_value() const { return bool(m_d); }
    explicit operator bool() const { return bool(m_d); }

    const T &operator*() const { return m_d->value; }
    const T *operator->() const { return &m_d->value; }
    // Writing access copies a value that other copies share first.
    T &operator*() { return mutableValue(); }
    T *operator->() { return &mutableValue(); }

    [[nodiscard]] const T &value() const
    {
        if (!m_d)
            throw std::bad_optional_access();
        return m_d->value;
    }
    T &value()
    {
        if (!m_d)
            throw std::bad_optional_access();
        return mutableValue();
    }
    template <class U> [[nodiscard]] T value_or(U &&fallback) const
    {
        return m_d ? m_d->value : T(std::forward<U>(fallback));
    }

    void reset() { m_d.reset(); }
    template <class... Args> T &emplace(Args &&...args)
    {
        m_d = new Node(T(std::forward<Args>(args)...));
        return m_d->value;
    }

    operator std::optional<T>() const { return m_d ? std::optional<T>(m_d->value) : std::nullopt; }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        if (a.m_d == b.m_d)
            return true;
        return a.m_d && b.m_d && a.m_d->value == b.m_d->value;
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_d; }
    template <class U> friend bool operator==(const SharedOptional &a, const std::optional<U> &b)
    {
        return a.has_value() == b.has_value() && (!b || a.m_d->value == *b);
    }
    // Compares the value, as std::optional does; absent equals no value.
    template <class U>
        requires(!std::is_same_v<U, SharedOptional> && !std::is_same_v<U, std::nullopt_t> && !IsStdOptional<U>::value)
    friend bool operator==(const SharedOptional &a, const U &b)
    {
        return a.m_d && a.m_d->value == b;
    }

private:
    struct Node : QSharedData
    {
        explicit Node(const T &v)
            : value(v)
        {
        }
        explicit Node(T &&v)
            : value(std::move(v))
        {
        }
        T value;
    };

    T &mutableValue()
    {
        m_d.detach();
        return m_d->value;
    }

    QExplicitlySharedDataPointer<Node> m_d;
};

} // namespace halvery
