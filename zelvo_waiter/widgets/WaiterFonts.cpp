#include "WaiterFonts.h"

#include "ZelvoTypography.h"

#include <QHash>

namespace WaiterFonts {

const QFont &font(qreal pixelSize, QFont::Weight weight) {
    static QHash<qint64, QFont> fonts;
    // Packs size and weight into one number: hundredths of a pixel, then three digits for the
    // weight. Size 13.5 at weight 600 gives 1350600, and sizes that round to the same hundredth
    // share a font.
    const qint64 key = qint64(qRound(pixelSize * 100)) * 1000 + int(weight);
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.insert(key, ZelvoTypography::font(pixelSize, weight));
    return *it;
}

} // namespace WaiterFonts
