#include "base/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

void InsertFontSubstitutes() {
    // The windows ask for "MS Sans Serif"; where it is missing, a sans font of about its width
    // stands in, since the desktop's default sans is much wider and would crowd the controls.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
}
