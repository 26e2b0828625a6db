// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>

namespace {

QFont fontOf(const QStringList& families, int pixelHeight, bool bold) {
    QFont font(families.front());
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace

void loadWindowFonts() {
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    const QStringList files = {QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("tahoma.ttf"),
                               QStringLiteral("tahomabd.ttf")};
    for (const QString& file : files) {
        QFontDatabase::addApplicationFont(folder + file);
    }
}

QFont windowFont(const QString& family, int pixelHeight, bool bold) {
    const QStringList fallback = {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")};
    const QFont font = fontOf(QStringList{family} + fallback, pixelHeight, bold);
    // "MS Sans Serif" is a bitmap face with one size here (an 11 pixel em in a
    // 13 pixel cell). Other heights would only come out at that one size, and
    // on a scaled screen (a device pixel ratio other than 1) even its own
    // height keeps its one-size glyphs with the spacing scaled around them;
    // both take the scalable face drawn after it, at the same height.
    const bool scaled = qGuiApp != nullptr && !qFuzzyCompare(qGuiApp->devicePixelRatio(), 1.0);
    if (!QFontDatabase::isSmoothlyScalable(family) && QFontDatabase::hasFamily(family) &&
        (scaled || QFontMetrics(font).ascent() != pixelHeight)) {
        return fontOf(QStringList{tahomaFace} + fallback, pixelHeight, bold);
    }
    return font;
}
