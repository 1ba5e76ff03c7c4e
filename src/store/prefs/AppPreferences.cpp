/*
 * Maps typed preferences and notification rules to keys in a Preferences store, and hands out one
 * process-wide instance. Getters and setters share the key constants below, and a flag that is
 * absent or not a Boolean reads as false. Appearance goes through a text form whose two
 * conversions have to stay each other's inverse. The notification functions are static and work on
 * whichever store is passed in, so they need no AppPreferences object. The mutex covers only the
 * shared pointer, not the instance it points to.
 */
#include "store/prefs/AppPreferences.h"

#include <QtCore/QMutex>

namespace halvery {

namespace {

// These texts are the keys in the saved file. Renaming one orphans the stored value, and the
// setting then reads as if it had never been set.
const QString kNerdMode = QStringLiteral("nerdMode");
const QString kCopyOnSelect = QStringLiteral("copyOnSelect");
const QString kPasteOnMiddleClick = QStringLiteral("pasteOnMiddleClick");
const QString kExpandBoardUpdates = QStringLiteral("expandBoardUpdates");
const QString kExpandHiddenMessages = QStringLiteral("expandHiddenMessages");
const QString kSplitToolRunsByAPICall = QStringLiteral("splitToolRunsByAPICall");
const QString kAppearance = QStringLiteral("appearance");

QMutex g_sharedMutex;
std::shared_ptr<AppPreferences> g_shared;

} // namespace

// The text form that gets stored. The switch has no default, so a compiler can warn when an
// enumerator is added without a case; system leaves the switch and shares the final return.
QString appearanceRawValue(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    case AppAppearance::system:
        break;
    }
    return QStringLiteral("system");
}

std::optional<AppAppearance> appearanceFromRaw(const QString &raw)
{
    // Finds the inverse by trying each value's text, so the spelling lives in one place. A new
    // enumerator has to join this list or its stored text won't be recognised. The comparison is
    // exact: "dark" matches, "Dark" gives nothing.
    for (AppAppearance a : { AppAppearance::system, AppAppearance::light, AppAppearance::dark }) {
        if (appearanceRawValue(a) == raw)
            return a;
    }
    return std::nullopt;
}

PushRules pushRulesSetting(const PushRules &rules, NotificationKind kind, bool on)
{
    // The caller's rules stay untouched, and the delay, sound, viewing and muted-folder settings
    // carry over unchanged. Nothing is saved until the result is passed to store().
    PushRules copy = rules;
    switch (kind) {
    case NotificationKind::permission:
        copy.permission = on;
        break;
    case NotificationKind::input:
        copy.input = on;
        break;
    case NotificationKind::done:
        copy.done = on;
        break;
    }
    return copy;
}

AppPreferences::AppPreferences(std::shared_ptr<Preferences> defaults)
    : m_defaults(std::move(defaults))
{
    // A null store is not allowed, since the getters and setters dereference it unchecked.
    Q_ASSERT(m_defaults);
}

std::shared_ptr<AppPreferences> AppPreferences::shared()
{
    // Held across both the test and the creation, so two threads calling first can't each build an
    // instance over the same file. The returned copy shares ownership, so it stays valid after
    // setShared() swaps the instance.
    QMutexLocker lock(&g_sharedMutex);
    if (!g_shared)
        g_shared = std::make_shared<AppPreferences>(std::make_shared<Preferences>(Preferences::defaultFilePath()));
    return g_shared;
}

void AppPreferences::setShared(std::shared_ptr<AppPreferences> preferences)
{
    QMutexLocker lock(&g_sharedMutex);
    // Holders of the previous instance keep using it; only later shared() calls see the new one.
    // Passing null makes the next shared() create a fresh default instance.
    g_shared = std::move(preferences);
}

// clang-format off
bool AppPreferences::nerdMode() const { return m_defaults->boolValue(kNerdMode, false); }
void AppPreferences::setNerdMode(bool on) { m_defaults->setValue(kNerdMode, on); }
bool AppPreferences::copyOnSelect() const { return m_defaults->boolValue(kCopyOnSelect, false); }
void AppPreferences::setCopyOnSelect(bool on) { m_defaults->setValue(kCopyOnSelect, on); }
bool AppPreferences::pasteOnMiddleClick() const { return m_defaults->boolValue(kPasteOnMiddleClick, false); }
void AppPreferences::setPasteOnMiddleClick(bool on) { m_defaults->setValue(kPasteOnMiddleClick, on); }
bool AppPreferences::expandBoardUpdates() const { return m_defaults->boolValue(kExpandBoardUpdates, false); }
void AppPreferences::setExpandBoardUpdates(bool on) { m_defaults->setValue(kExpandBoardUpdates, on); }
bool AppPreferences::expandHiddenMessages() const { return m_defaults->boolValue(kExpandHiddenMessages, false); }
void AppPreferences::setExpandHiddenMessages(bool on) { m_defaults->setValue(kExpandHiddenMessages, on); }
bool AppPreferences::splitToolRunsByAPICall() const { return m_defaults->boolValue(kSplitToolRunsByAPICall, false); }
void AppPreferences::setSplitToolRunsByAPICall(bool on) { m_defaults->setValue(kSplitToolRunsByAPICall, on); }
// clang-format on

std::optional<AppAppearance> AppPreferences::appearance() const
{
    // Absence is tested first because stringValue() gives nothing both for a missing key and for a
    // value that isn't text. So no key means system, while a stored 5 or "blue" yields nothing.
    if (!m_defaults->contains(kAppearance))
        return AppAppearance::system;
    const auto raw = m_defaults->stringValue(kAppearance);
    return raw ? appearanceFromRaw(*raw) : std::nullopt;
}

void AppPreferences::setAppearance(AppAppearance appearance)
{
    // StoredAppearancePreferences reads this same key but isn't told of the write; its reload()
    // has to be called for listeners to hear of it.
    m_defaults->setValue(kAppearance, appearanceRawValue(appearance));
}

qint64 AppPreferences::notificationDelayMinutes(const Preferences &defaults)
{
    // Falls back to the default for a missing or non-integer value, such as 2.5 or the text "10".
    // A stored integer comes back as it is, with no range check.
    return defaults.intValue(QString(PushRules::kDelayMinutesKey)).value_or(PushRules::kDefaultDelayMinutes);
}

PushRules AppPreferences::pushRules(const Preferences &defaults)
{
    // Each field falls back on its own, so one unreadable value doesn't reset the others. The
    // toggles default to on. A muted list containing a single non-text element reads as empty.
    PushRules rules;
    rules.permission = defaults.boolValue(QString(PushRules::kPermissionKey), true);
    rules.input = defaults.boolValue(QString(PushRules::kInputKey), true);
    rules.done = defaults.boolValue(QString(PushRules::kDoneKey), true);
    rules.delayMinutes = notificationDelayMinutes(defaults);
    rules.sound = defaults.boolValue(QString(PushRules::kSoundKey), true);
    rules.quietWhileViewing = defaults.boolValue(QString(PushRules::kQuietWhileViewingKey), true);
    rules.mutedFolders = defaults.stringListValue(QString(PushRules::kMutedFoldersKey)).value_or(QStringList());
    return rules;
}

void AppPreferences::store(const PushRules &rules, Preferences &defaults)
{
    // Has to cover the same keys as pushRules(), or a field would be lost on the round trip.
    defaults.setValue(QString(PushRules::kPermissionKey), rules.permission);
    defaults.setValue(QString(PushRules::kInputKey), rules.input);
    defaults.setValue(QString(PushRules::kDoneKey), rules.done);
    // The explicit qint64 gives the variant an integer type that isInteger() accepts, so
    // intValue() can read it back.
    defaults.setValue(QString(PushRules::kDelayMinutesKey), QVariant::fromValue<qint64>(rules.delayMinutes));
    defaults.setValue(QString(PushRules::kSoundKey), rules.sound);
    defaults.setValue(QString(PushRules::kQuietWhileViewingKey), rules.quietWhileViewing);
    // Stored as a QStringList, one of the two list types stringListValue() accepts.
    defaults.setValue(QString(PushRules::kMutedFoldersKey), QStringList(rules.mutedFolders));
}

} // namespace halvery
