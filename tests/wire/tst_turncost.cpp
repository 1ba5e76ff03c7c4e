/*
 * Checks how turn costs add up: dollar amounts are summed, and token counts that some turns lack
 * are treated as zero.
 */
#include "wire/session/TurnCost.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes turncostTypes{{"TurnCost", &roundTrip<TurnCost>}};

class TurnCostTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sum()
    {
        // No costs at all gives no value, not a zero total.
        QCOMPARE(TurnCost::sum({}), std::nullopt);

        const TurnCost dollarsOnly{1.0, 0.5, 0.25, 0.25, {}, {}, {}, {}};
        const auto one = TurnCost::sum({dollarsOnly});
        QVERIFY(one);
        QCOMPARE(one->totalUsd, 1.0);
        QCOMPARE(one->outputUsd, 0.25);
        QCOMPARE(one->inputTokens, qint64(0));
        QCOMPARE(one->cacheWriteTokens, qint64(0));

        // One turn has 100 input tokens and the other none, so the sum is 100, while the dollars
        // give 1.0 + 1.0 = 2.0.
        TurnCost withInput = dollarsOnly;
        withInput.inputTokens = 100;
        const auto two = TurnCost::sum({withInput, dollarsOnly});
        QCOMPARE(two->inputTokens, qint64(100));
        QCOMPARE(two->totalUsd, 2.0);
    }
};

HALVERY_TEST(TurnCostTest);

#include "tst_turncost.moc"
