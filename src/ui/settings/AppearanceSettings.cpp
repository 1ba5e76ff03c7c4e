/*
 * Shows the appearance preferences as a form and stores each change at once. A control's handler
 * passes its key and value to write(), which saves it and has the running look reload; nothing is
 * kept back for an OK button. In the other direction sync() reads everything from the store and
 * sets every control, once at the end of the constructor and again whenever SettingsPreferences
 * reports a change. The widgets therefore hold no settings of their own, and setting them from
 * sync() must not start another write. Unset values are stored as 0 for the size and as an empty
 * string for fonts and accent.
 */
#include "ui/settings/AppearanceSettings.h"

#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/Preferences.h"
#include "store/settings/SettingsPreferences.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/SettingsRowTag.h"
#include "ui/servers/FormText.h"
#include "ui/settings/SettingsForm.h"
#include "ui/theme/AppColorHex.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QCollator>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// The keys under which the values are stored. The handlers write and sync() reads through the same
// constants, so a renamed key leaves the value saved under the old one behind.
const QString kAnimations = QStringLiteral("animationsEnabled");
const QString kAppearance = QStringLiteral("appearance");
const QString kFontFamily = QStringLiteral("fontFamily");
const QString kCodeFontFamily = QStringLiteral("codeFontFamily");
const QString kFontSize = QStringLiteral("fontSize");
const QString kAccentColor = QStringLiteral("accentColor");

Preferences &prefs()
{
    return SettingsPreferences::app()->defaults();
}

// The fallback stands in only for a missing value: a stored empty string comes back empty.
QString storedString(const QString &key, const QString &fallback = {})
{
    return prefs().stringValue(key).value_or(fallback);
}

// The user's own body size, or 0 when there is none. A number such as 14 comes back as it is. A
// missing value gives 0, and so does the string "14", although QVariant could convert it. A
// negative number passes through, which is why callers test for a size above 0 and not for one
// other than 0.
double storedSize()
{
    const QVariant value = prefs().value(kFontSize);
    bool ok = false;
    const double size = value.isValid() && !Preferences::isString(value) ? value.toDouble(&ok) : 0;
    return ok ? size : 0;
}

// The accent to show: the stored one if it parses as a colour, else the light variant of the
// standard blue, whichever look is on.
QColor storedAccent()
{
    if (const std::optional<ColorParts> parts = AppColorHex::components(storedString(kAccentColor)))
        return colorFromParts(*parts);
    return AppPalette::color(PaletteColor::accentBlue, false);
}

// A round swatch of the accent colour.
class AccentSwatch : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Set from outside by sync(). Being a plain field it triggers no repaint, so the caller has to
    // call update().
    QColor color;
    QSize sizeHint() const override { return { 44, 22 }; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The button paints itself first, so its frame, focus and pressed state stay visible
        // around the colour. At the hinted 44 by 22 the patch covers 34 by 14.
        QPushButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(rect()).adjusted(5, 4, -5, -4), 4, 4);
    }
};

// A picker of every installed family is as wide as a usual family name, not
// as the longest: sized to its items, it would measure each of them (a
// desktop's full font set holds hundreds) whenever its page is first shown.
void fitToFamilyNames(QComboBox *box)
{
    constexpr int kFamilyNameLength = 22;
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(kFamilyNameLength);
}

} // namespace

// Sorted by the locale's rules and without regard to case, so "arial" stands beside "Arial" and
// not after "Z". The stable sort keeps names that compare equal in the order the font database
// gave.
QStringList AppearanceSettings::installedFamilies()
{
    QStringList families = QFontDatabase::families();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(families.begin(), families.end(),
        [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return families;
}

// Each choice is the value to store, then the label. The empty value means the system font. A
// stored family that is no longer installed gets an entry of its own, or the picker would show
// "System" while the store says otherwise: with "Foo" stored and only "Arial" installed, the list
// is System, Monospaced, Rounded, Serif, Foo, Arial.
QList<AppearanceSettings::Choice> AppearanceSettings::familyChoices(const QString &stored, const QStringList &installed)
{
    QList<Choice> choices { { QString(), QStringLiteral("System") },
        { QStringLiteral("Monospaced"), QStringLiteral("Monospaced") },
        { QStringLiteral("Rounded"), QStringLiteral("Rounded") },
        { QStringLiteral("Serif"), QStringLiteral("Serif") } };
    const bool isBase
        = std::any_of(choices.cbegin(), choices.cend(), [&](const Choice &c) { return c.first == stored; });
    if (!stored.isEmpty() && !isBase && !installed.contains(stored))
        choices.append({ stored, stored });
    for (const QString &name : installed)
        choices.append({ name, name });
    return choices;
}

// As familyChoices(), but with one fixed entry: the empty value, labelled with the name of the
// system's fixed-width family. A stored family that is not installed comes second.
QList<AppearanceSettings::Choice> AppearanceSettings::codeFamilyChoices(
    const QString &stored, const QStringList &installed, const QString &systemFixedFamily)
{
    QList<Choice> choices { { QString(), systemFixedFamily } };
    if (!stored.isEmpty() && !installed.contains(stored))
        choices.append({ stored, stored });
    for (const QString &name : installed)
        choices.append({ name, name });
    return choices;
}

// Drops the fraction, so 13.5 reads "13 pt". Zero, negative and non-finite values read as the
// default; the finite test comes before the cast because converting infinity or NaN to an integer
// is undefined.
QString AppearanceSettings::sizeLabel(double stored)
{
    if (std::isfinite(stored) && stored > 0)
        return QString::number(qint64(stored)) + QStringLiteral(" pt");
    return QStringLiteral("Default (%1 pt)").arg(qint64(AppTypography::defaultBodySize));
}

AppearanceSettings::AppearanceSettings(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settings.appearance"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new SettingsFormSection(QStringLiteral("Appearance"), QStringLiteral("appearance"), this);
    layout->addWidget(section);

    m_animations = section->addToggle(QStringLiteral("animations"), QStringLiteral("Animations"));
    // toggled also fires when code changes the box, so sync() has to block signals around
    // setChecked().
    connect(m_animations, &QCheckBox::toggled, this, [this](bool on) { write(kAnimations, on); });

    auto *segments = new SegmentedControl;
    segments->setObjectName(QStringLiteral("appearance.segments"));
    segments->setAccessibleName(QStringLiteral("Appearance"));
    m_appearance = segments;
    const QList<QPair<QString, QString>> looks { { QStringLiteral("system"), QStringLiteral("System") },
        { QStringLiteral("light"), QStringLiteral("Light") }, { QStringLiteral("dark"), QStringLiteral("Dark") } };
    // A segment's id is its index in looks: 0 system, 1 light, 2 dark. sync() maps the stored name
    // back to the same numbers, so a new or moved look has to change in both places.
    for (int i = 0; i < looks.size(); ++i)
        segments->addSegment(looks[i].second, i, QStringLiteral("appearance.") + looks[i].first);
    connect(segments, &SegmentedControl::picked, this,
        [this, looks](int id) { write(kAppearance, looks.value(id).first); });
    section->add(new SettingsFormRow(QStringLiteral("appearance"), QStringLiteral("Appearance"), segments));

    m_textFont = new QComboBox;
    m_textFont->setObjectName(QStringLiteral("text-font.picker"));
    fitToFamilyNames(m_textFont);
    section->add(new SettingsFormRow(QStringLiteral("text-font"), QStringLiteral("Text font"), m_textFont));
    // activated fires only for a choice the user makes, not when sync() refills the box. The
    // stored value is the item's data; its label can differ, as "System" does for the empty value.
    connect(m_textFont, &QComboBox::activated, this,
        [this](int index) { write(kFontFamily, m_textFont->itemData(index).toString()); });
    m_codeFont = new QComboBox;
    m_codeFont->setObjectName(QStringLiteral("code-font.picker"));
    fitToFamilyNames(m_codeFont);
    section->add(new SettingsFormRow(QStringLiteral("code-font"), QStringLiteral("Code font"), m_codeFont));
    connect(m_codeFont, &QComboBox::activated, this,
        [this](int index) { write(kCodeFontFamily, m_codeFont->itemData(index).toString()); });

    auto *sizeControls = new QWidget;
    auto *sizeLine = new QHBoxLayout(sizeControls);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    sizeLine->setSpacing(6);
    m_sizeLabel = formCaption(QString(), TextTone::secondary, sizeControls, false);
    m_sizeLabel->setObjectName(QStringLiteral("font-size.label"));
    m_sizeLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    sizeLine->addWidget(m_sizeLabel);
    m_smaller = new QToolButton(sizeControls);
    m_smaller->setObjectName(QStringLiteral("font-size.down"));
    m_smaller->setText(QStringLiteral("−"));
    m_smaller->setAccessibleName(QStringLiteral("Smaller"));
    m_larger = new QToolButton(sizeControls);
    m_larger->setObjectName(QStringLiteral("font-size.up"));
    m_larger->setText(QStringLiteral("+"));
    m_larger->setAccessibleName(QStringLiteral("Larger"));
    sizeLine->addWidget(m_smaller);
    sizeLine->addWidget(m_larger);
    m_resetSize = new QPushButton(QStringLiteral("Reset"), sizeControls);
    m_resetSize->setObjectName(QStringLiteral("reset-font-size"));
    // In a dialog, push buttons are auto-default, and Return could press Reset by accident.
    m_resetSize->setAutoDefault(false);
    SettingsRowTag::tag(m_resetSize, QStringLiteral("reset-font-size"));
    sizeLine->addWidget(m_resetSize);
    section->add(new SettingsFormRow(QStringLiteral("font-size"), QStringLiteral("Font size"), sizeControls));
    connect(m_smaller, &QToolButton::clicked, this, [this] { stepSize(-1); });
    connect(m_larger, &QToolButton::clicked, this, [this] { stepSize(1); });
    // Stores 0 instead of removing the key; storedSize() gives 0 for both, so the default size
    // applies again.
    connect(m_resetSize, &QPushButton::clicked, this, [this] { write(kFontSize, 0.0); });

    auto *accentControls = new QWidget;
    auto *accentLine = new QHBoxLayout(accentControls);
    accentLine->setContentsMargins(0, 0, 0, 0);
    accentLine->setSpacing(6);
    m_accent = new AccentSwatch(accentControls);
    m_accent->setObjectName(QStringLiteral("accent-color.swatch"));
    m_accent->setAccessibleName(QStringLiteral("Accent color"));
    m_accent->setAutoDefault(false);
    accentLine->addWidget(m_accent);
    m_resetAccent = new QPushButton(QStringLiteral("Reset"), accentControls);
    m_resetAccent->setObjectName(QStringLiteral("reset-accent-color"));
    m_resetAccent->setAutoDefault(false);
    SettingsRowTag::tag(m_resetAccent, QStringLiteral("reset-accent-color"));
    accentLine->addWidget(m_resetAccent);
    section->add(new SettingsFormRow(QStringLiteral("accent-color"), QStringLiteral("Accent color"), accentControls));
    connect(m_accent, &QPushButton::clicked, this, [this] {
        // Blocks in the dialog's own event loop until it closes. Cancelling returns an invalid
        // colour, and then nothing is written.
        const QColor picked = QColorDialog::getColor(storedAccent(), this, QStringLiteral("Accent color"));
        if (picked.isValid())
            pickAccent(picked);
    });
    connect(m_resetAccent, &QPushButton::clicked, this, [this] { write(kAccentColor, QString()); });

    connect(&SettingsPreferences::notifier(), &SettingsPreferences::changed, this, &AppearanceSettings::sync);
    // Comes last because it touches every control made above.
    sync();
}

// Every change made on this page goes through here. The value is saved before the reload, so that
// the reload finds it. When the look runs on another kind of preferences the cast gives null and
// only the save happens.
void AppearanceSettings::write(const QString &key, const QVariant &value)
{
    SettingsPreferences::setValue(key, value);
    if (auto *stored = qobject_cast<StoredAppearancePreferences *>(AppLook::current().preferences()))
        stored->reload();
}

void AppearanceSettings::pickAccent(const QColor &color)
{
    write(kAccentColor, AppColorHex::string(color));
}

// Steps from the size in effect: with none stored, the first press of "+" stores the default plus
// 1. A stored size beyond the limits is pulled back to the nearest one. At a limit the result
// equals the current size and nothing is written. Stepping back to the default stores that number,
// so it still counts as the user's own size until Reset.
void AppearanceSettings::stepSize(int step)
{
    const double current = storedSize() > 0 ? storedSize() : AppTypography::defaultBodySize;
    const double next = std::clamp(current + step, kMinSize, kMaxSize);
    if (next != current)
        write(kFontSize, next);
}

void AppearanceSettings::sync()
{
    {
        // Lives only to the end of this small scope; without it setChecked() would emit toggled
        // and write back the value just read.
        const QSignalBlocker block(m_animations);
        m_animations->setChecked(prefs().boolValue(kAnimations, true));
    }
    const QString look = storedString(kAppearance, QStringLiteral("system"));
    // A missing or unknown name falls to 0, System.
    const int lookIndex = look == QLatin1String("light") ? 1 : look == QLatin1String("dark") ? 2 : 0;
    m_appearance->setChosen(lookIndex);

    // Read once for both pickers, and again at each sync, so the lists follow the fonts present at
    // that time.
    const QStringList installed = installedFamilies();
    auto fill = [](QComboBox *box, const QList<Choice> &choices, const QString &stored) {
        // Clearing and adding items both move the current index; the blocker keeps those passing
        // states from being signalled.
        const QSignalBlocker block(box);
        box->clear();
        for (const Choice &choice : choices)
            box->addItem(choice.second, choice.first);
        // findData() gives -1 when nothing matches, and the first entry, the one with the empty
        // value, is then chosen.
        box->setCurrentIndex(std::max(0, box->findData(stored)));
    };
    const QString text = storedString(kFontFamily);
    fill(m_textFont, familyChoices(text, installed), text);
    const QString code = storedString(kCodeFontFamily);
    fill(m_codeFont, codeFamilyChoices(code, installed, QFontDatabase::systemFont(QFontDatabase::FixedFont).family()),
        code);

    const double size = storedSize();
    m_sizeLabel->setText(sizeLabel(size));
    // The buttons go by the size in effect, so with none stored they compare the default with the
    // limits.
    const double shown = size > 0 ? size : AppTypography::defaultBodySize;
    m_smaller->setEnabled(shown > kMinSize);
    m_larger->setEnabled(shown < kMaxSize);
    // Shown only while the user has a size of their own; the accent's Reset stays in place and is
    // greyed out instead.
    m_resetSize->setVisible(size > 0);

    // The cast holds because the constructor only ever puts an AccentSwatch in m_accent.
    static_cast<AccentSwatch *>(m_accent)->color = storedAccent();
    m_accent->update();
    // Goes by the stored string and not by the colour shown, so text that does not parse as a
    // colour can still be reset.
    m_resetAccent->setEnabled(!storedString(kAccentColor).isEmpty());
}

} // namespace halvery
