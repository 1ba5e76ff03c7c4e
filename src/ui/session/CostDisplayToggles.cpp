/*
 * Binds two check boxes to the stored chat cost settings in both directions. A toggle writes its
 * setting, and the shared notifier leads each instance back through sync(), which reads both
 * settings anew, so the boxes hold no state of their own that counts.
 */
#include "ui/session/CostDisplayToggles.h"

#include "store/session/CostDisplaySettings.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

CostDisplayToggles::CostDisplayToggles(Preferences &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_turnCost(new QCheckBox(tr("Show turn cost in chat"), this))
    , m_tokens(new QCheckBox(tr("Show tokens"), this))
{
    setObjectName(QStringLiteral("costDisplay.toggles"));
    // The settings search finds the rows by these names.
    m_turnCost->setObjectName(QStringLiteral("show-turn-cost-in-chat"));
    m_tokens->setObjectName(QStringLiteral("show-tokens"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_turnCost);
    column->addWidget(m_tokens);
    connect(m_turnCost, &QCheckBox::toggled, this,
        [this](bool on) { CostDisplaySettings::setShowTurnCost(m_defaults, on); });
    connect(m_tokens, &QCheckBox::toggled, this,
        [this](bool on) { CostDisplaySettings::setShowTurnTokens(m_defaults, on); });
    connect(&CostDisplaySettings::notifier(), &CostDisplaySettings::changed, this, &CostDisplayToggles::sync);
    // Fills the boxes from the stored values before anything has changed.
    sync();
}

void CostDisplayToggles::sync()
{
    // Without the blockers setChecked() would emit toggled and write back the value just read.
    // They last until the method returns.
    const QSignalBlocker costBlock(m_turnCost);
    const QSignalBlocker tokensBlock(m_tokens);
    const bool showsCost = CostDisplaySettings::showTurnCost(m_defaults);
    m_turnCost->setChecked(showsCost);
    m_tokens->setChecked(CostDisplaySettings::showTurnTokens(m_defaults));
    // Disabling leaves the check mark alone.
    m_tokens->setEnabled(showsCost);
}

} // namespace halvery
