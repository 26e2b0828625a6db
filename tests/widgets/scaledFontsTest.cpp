// SPDX-License-Identifier: GPL-3.0-or-later
// The window fonts on a scaled screen (QT_SCALE_FACTOR, as CTest sets it for
// this program): the one-size bitmap face would keep its small glyphs with
// the spacing scaled around them, so every height takes the scalable face.
#include "widgets/fonts.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QTest>

class ScaledFontsTest : public QObject {
    Q_OBJECT

private slots:
    void theBitmapFaceGivesWayToTheScalableOne_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("bold");
        QTest::newRow("MS Sans Serif 11, its own size") << "MS Sans Serif" << 11 << false;
        QTest::newRow("MS Sans Serif 19") << "MS Sans Serif" << 19 << false;
        QTest::newRow("MS Sans Serif 13 bold") << "MS Sans Serif" << 13 << true;
        QTest::newRow("Tahoma 32 bold") << "Tahoma" << 32 << true;
    }

    void theBitmapFaceGivesWayToTheScalableOne() {
        QFETCH(QString, family);
        QFETCH(int, height);
        QFETCH(bool, bold);
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
            QSKIP("needs the fonts-wine package");
        }
        QVERIFY2(!qFuzzyCompare(qApp->devicePixelRatio(), 1.0), "run with QT_SCALE_FACTOR set");
        loadWindowFonts();
        const QFontInfo info(windowFont(family, height, bold));
        QCOMPARE(info.family(), QStringLiteral("Tahoma"));
        QCOMPARE(info.pixelSize(), height);
        QCOMPARE(info.bold(), bold);
    }
};

QTEST_MAIN(ScaledFontsTest)
#include "scaledFontsTest.moc"
