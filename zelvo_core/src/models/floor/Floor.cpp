#include "models/floor/Floor.h"

#include "utils/MapReader.h"

using namespace mapread;

Floor Floor::fromMap(const QJsonObject &m) {
    Args a;
    a.id = textOr(get(m, "id"), a.id);
    a.name = textOr(get(m, "name"), a.name);
    a.orderIndex = integerOr(get(m, "order_index"), a.orderIndex, "order_index");
    a.gridWidth = numberOr(get(m, "grid_width"), a.gridWidth, "grid_width");
    a.gridHeight = numberOr(get(m, "grid_height"), a.gridHeight, "grid_height");
    a.colorHex = optText(get(m, "color_hex"));
    // Only the integer 0 hides a floor; the snapshot turns booleans into 1/0
    // before it gets here, so a boolean at this point is a malformed map.
    a.isActive = flagTrueUnlessZeroStrict(get(m, "is_active"), "is_active");
    return Floor(std::move(a));
}
