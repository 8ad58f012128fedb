// The arithmetic of turning the view with the mouse: angles in hundredths,
// their texts, and the wheel's centre distance.
#include <QtTest>

#include "ui/turning.h"

// Checks plain functions with no window or application object, so QTEST_APPLESS_MAIN is enough. A
// drag goes through three of them: TurnStart parses the two angle texts into hundredths of a
// degree, Turned applies the mouse movement, and AngleText writes the result back as text.
// DistanceAfter does the wheel's step from text to text by itself. Malformed input gives an empty
// optional.
class TurningTest : public QObject {
    Q_OBJECT

private slots:
    void angleText_data()
    {
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QString>("text");
        // The cast is needed because Qt Test checks the type of the streamed value against the
        // column, and a plain int is not a qint64.
        QTest::newRow("whole") << qint64(4000) << "40";
        QTest::newRow("half") << qint64(4050) << "40.5";
        QTest::newRow("two decimals") << qint64(4012) << "40.12";
        // The fraction needs its leading zero: 1 is 0.01, not 0.1.
        QTest::newRow("one hundredth") << qint64(1) << "0.01";
        QTest::newRow("full turn") << qint64(36000) << "360";
        QTest::newRow("negative") << qint64(-325) << "-3.25";
        QTest::newRow("zero") << qint64(0) << "0";
    }
    void angleText()
    {
        QFETCH(qint64, hundredths);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(AngleText(hundredths)), text);
    }

    void turned_data()
    {
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<QString>("beta");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::addColumn<QString>("alfaAfter");
        QTest::addColumn<QString>("betaAfter");
        // One pixel is half a degree: 40 to the right adds 20, and 20 upwards, where dy is
        // negative, adds 10.
        QTest::newRow("right and up") << "20" << "30" << 40 << -20 << "40" << "40";
        QTest::newRow("past 360") << "350" << "30" << 30 << 0 << "5" << "30";
        QTest::newRow("onto 360, not 0") << "359.5" << "30" << 1 << 0 << "360" << "30";
        // 10 - 10 = 0 is written as 360, because the horizontal angle is kept above 0 and up to
        // 360.
        QTest::newRow("down to 0 gives 360") << "10" << "30" << -20 << 0 << "360" << "30";
        QTest::newRow("below 0") << "0.25" << "30" << -1 << 0 << "359.75" << "30";
        QTest::newRow("typed 0 starts from 360") << "0" << "30" << 1 << 0 << "0.5" << "30";
        // 725 is 5 after two full turns, and two pixels add 1.
        QTest::newRow("typed beyond a turn") << "725" << "30" << 2 << 0 << "6" << "30";
        QTest::newRow("typed below zero") << "-90" << "30" << 0 << 0 << "270" << "30";
        // 720 pixels make one turn, so seven turns vanish and the last two pixels add 1 degree.
        QTest::newRow("many turns of dragging") << "20" << "30" << 720 * 7 + 2 << 0 << "21" << "30";
        QTest::newRow("clamped at 89") << "20" << "80" << 0 << -40 << "20" << "89";
        QTest::newRow("clamped at 1") << "20" << "10" << 0 << 40 << "20" << "1";
        // The limit applies after the movement: 95 - 1 = 94 becomes 89. Limiting the typed angle
        // first would give 88.
        QTest::newRow("typed beyond 89") << "20" << "95" << 0 << 2 << "20" << "89";
        QTest::newRow("hundredths kept") << "20.25" << "30.5" << 1 << 1 << "20.75" << "30";
        QTest::newRow("third decimal rounded") << "20.123" << "30" << 0 << 0 << "20.12" << "30";
        // The horizontal result is left empty and is tested for its range only; the vertical one
        // ends at its limit.
        QTest::newRow("huge typed angle") << "1e300" << "1e300" << 0 << 0 << "" << "89";
    }
    void turned()
    {
        QFETCH(QString, alfa);
        QFETCH(QString, beta);
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(QString, alfaAfter);
        QFETCH(QString, betaAfter);
        const std::optional<TAngles> start = TurnStart(alfa.toStdString(), beta.toStdString());
        // Stops the test before an empty optional is dereferenced.
        QVERIFY(start);
        const TAngles to = Turned(*start, dx, dy);
        QVERIFY(to.Alfa > 0 && to.Alfa <= 36000);
        if (!alfaAfter.isEmpty()) QCOMPARE(QString::fromStdString(AngleText(to.Alfa)), alfaAfter);
        QCOMPARE(QString::fromStdString(AngleText(to.Beta)), betaAfter);
    }

    void noStartFromMalformedAngles_data()
    {
        QTest::addColumn<QString>("alfa");
        QTest::addColumn<QString>("beta");
        QTest::newRow("letters") << "abc" << "30";
        QTest::newRow("comma") << "20" << "1,5";
        // Even an 80-bit extended number ends near 1.19e4932, so this is refused, whereas 1e300
        // above is accepted.
        QTest::newRow("beyond extended range") << "1e99999" << "30";
    }
    void noStartFromMalformedAngles()
    {
        QFETCH(QString, alfa);
        QFETCH(QString, beta);
        QVERIFY(!TurnStart(alfa.toStdString(), beta.toStdString()));
    }

    void distanceAfter_data()
    {
        QTest::addColumn<QString>("distance");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QString>("after"); // empty: no change
        // A notch nearer multiplies by 0.9: 7 * 0.9 = 6.3. A notch farther divides by it: 7 / 0.9
        // = 7.777..., shown as 7.78.
        QTest::newRow("one notch nearer") << "7" << 1 << "6.3";
        QTest::newRow("two notches nearer") << "7" << 2 << "5.67";
        QTest::newRow("one notch farther") << "7" << -1 << "7.78";
        QTest::newRow("two notches farther") << "7" << -2 << "8.64";
        QTest::newRow("back again") << "6.3" << -1 << "7";
        QTest::newRow("close eye keeps three digits") << "0.5" << 1 << "0.45";
        // 0.045 * 0.9 = 0.0405; rounding to two decimals would give 0.04 and lose the step.
        QTest::newRow("closer still") << "0.045" << 1 << "0.0405";
        QTest::newRow("never shows 0") << "0.0000000000001" << 1 << "";
        QTest::newRow("zero stays") << "0" << 1 << "";
        QTest::newRow("not a number") << "x" << 1 << "";
        // 1.7e308 / 0.9 is about 1.89e308, above the largest double of about 1.8e308.
        QTest::newRow("beyond the double range") << "1.7e308" << -1 << "";
    }
    void distanceAfter()
    {
        QFETCH(QString, distance);
        QFETCH(int, notches);
        QFETCH(QString, after);
        // An empty optional means that the distance stays as it is. Where a text is expected, the
        // substitute (none) turns a missing result into an ordinary mismatch instead of an
        // exception.
        const std::optional<std::string> d = DistanceAfter(distance.toStdString(), notches);
        if (after.isEmpty())
            QVERIFY(!d);
        else
            QCOMPARE(QString::fromStdString(d.value_or("(none)")), after);
    }
};

QTEST_APPLESS_MAIN(TurningTest)
#include "turning_test.moc"
