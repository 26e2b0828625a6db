// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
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

// What the font database says of a face stays the same until a font is added
// to it, and each question costs a fontconfig look-up: asked anew for every
// control, they were several milliseconds of the start.
struct FaceFacts {
    QHash<QString, bool> bitmapFaces; // family: a face that is there and does not scale
    QHash<QString, int> ascents;      // family, height and weight: the ascent drawn
};

FaceFacts& faceFacts() {
    static FaceFacts facts;
    return facts;
}

bool isBitmapFace(const QString& family) {
    QHash<QString, bool>& faces = faceFacts().bitmapFaces;
    auto known = faces.constFind(family);
    if (known == faces.cend()) {
        known = faces.insert(family, !QFontDatabase::isSmoothlyScalable(family) &&
                                         QFontDatabase::hasFamily(family));
    }
    return *known;
}

int ascentOf(const QFont& font, const QString& family, int pixelHeight, bool bold) {
    QHash<QString, int>& ascents = faceFacts().ascents;
    const QString key = QStringLiteral("%1/%2/%3").arg(family).arg(pixelHeight).arg(bold);
    auto known = ascents.constFind(key);
    if (known == ascents.cend()) {
        known = ascents.insert(key, QFontMetrics(font).ascent());
    }
    return *known;
}

} // namespace

void loadWindowFonts() {
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    const QStringList files = {QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("tahoma.ttf"),
                               QStringLiteral("tahomabd.ttf")};
    for (const QString& file : files) {
        QFontDatabase::addApplicationFont(folder + file);
    }
    faceFacts() = {};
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
    if (isBitmapFace(family) &&
        (scaled || ascentOf(font, family, pixelHeight, bold) != pixelHeight)) {
        return fontOf(QStringList{tahomaFace} + fallback, pixelHeight, bold);
    }
    return font;
}
