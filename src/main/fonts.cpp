/*
 * Registers the window fonts from a fixed folder, and builds fonts that fall back to common
 * families when the requested one is absent.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

void LoadStationFonts() {
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    const QStringList files = {QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("tahoma.ttf"),
                               QStringLiteral("tahomabd.ttf")};
    for (const QString& file : files) {
        // A missing or unreadable file only fails to register. The result is not checked, so
        // start-up carries on.
        QFontDatabase::addApplicationFont(folder + file);
    }
}

QFont StationFont(const QString& family, int pixelHeight, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // The requested family is tried first, then DejaVu Sans, then the generic Sans Serif.
    font.setFamilies({family, QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
