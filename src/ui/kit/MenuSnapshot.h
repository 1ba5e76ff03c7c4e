#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QMenu>

#include <functional>
#include <memory>

namespace halvery {

// The signal half of MenuSnapshotModel (templates cannot declare signals).
class MenuSnapshotSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The snapshot differs from the last one.
    void valueChanged();
};

// Keeps a small, comparable snapshot of what a menu shows. The models the snapshot is
// computed from are followed through their change signals (follow()); any number of
// changes before the next turn of the event loop cost one re-evaluation, and the menu is
// told only when the snapshot differs.
template <typename Value> class MenuSnapshotModel : public MenuSnapshotSignals
{
public:
    explicit MenuSnapshotModel(std::function<Value()> source, QObject *parent = nullptr)
        : MenuSnapshotSignals(parent)
        , m_source(std::move(source))
        , m_value(m_source())
    {
    }

    [[nodiscard]] const Value &value() const { return m_value; }
    [[nodiscard]] qint64 evaluations() const { return m_evaluations; }
    [[nodiscard]] qint64 changes() const { return m_changes; }

    // Re-evaluates on the next turn when a model this snapshot reads emits `signal`.
    template <typename Sender, typename Signal> void follow(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, this, [this] { invalidate(); });
    }

    // While not following (the menu's view is gone), changes evaluate nothing.
    void setFollowing(bool following)
    {
        const bool start = following && !m_following;
        m_following = following;
        if (start)
            refresh();
    }
    [[nodiscard]] bool isFollowing() const { return m_following; }

    void invalidate()
    {
        if (!m_following || m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_pending = false;
                if (m_following)
                    refresh();
            },
            Qt::QueuedConnection);
    }

    void refresh()
    {
        Value next = m_source();
        ++m_evaluations;
        if (next == m_value)
            return;
        m_value = std::move(next);
        ++m_changes;
        Q_EMIT valueChanged();
    }

private:
    std::function<Value()> m_source;
    Value m_value;
    qint64 m_evaluations = 0;
    qint64 m_changes = 0;
    bool m_following = false;
    bool m_pending = false;
};

// A pull-down menu built from a snapshot: the menu is rebuilt only when the snapshot
// changes. A new key starts over with a fresh model from the new source; the same key
// keeps the first source.
template <typename Value> class StillMenuHost
{
public:
    using Build = std::function<void(QMenu *, const Value &)>;

    StillMenuHost(QMenu *menu, Build build)
        : m_menu(menu)
        , m_build(std::move(build))
    {
    }

    // Returns the model so the caller can follow its models' signals.
    MenuSnapshotModel<Value> *setSource(const QVariant &key, std::function<Value()> source)
    {
        if (m_model && key == m_key)
            return m_model.get();
        m_key = key;
        m_model = std::make_unique<MenuSnapshotModel<Value>>(std::move(source));
        QObject::connect(m_model.get(), &MenuSnapshotSignals::valueChanged, m_model.get(), [this] { rebuild(); });
        m_model->setFollowing(true);
        rebuild();
        return m_model.get();
    }

    [[nodiscard]] MenuSnapshotModel<Value> *model() const { return m_model.get(); }
    [[nodiscard]] int builds() const { return m_builds; }
    // The menu's view went away or came back.
    void setShown(bool shown)
    {
        if (m_model)
            m_model->setFollowing(shown);
    }

private:
    void rebuild()
    {
        if (!m_menu || !m_model)
            return;
        m_menu->clear();
        m_build(m_menu, m_model->value());
        ++m_builds;
    }

    QPointer<QMenu> m_menu;
    Build m_build;
    QVariant m_key;
    std::unique_ptr<MenuSnapshotModel<Value>> m_model;
    int m_builds = 0;
};

} // namespace halvery
