#include "models/floor/Floor.h"

#include "utils/MapReader.h"

using namespace Qt::StringLiterals;

using namespace mapread;

Floor Floor::fromFields(const FieldMap &m) {
    Args a;
    a.id = textOr(get(m, "id"_L1), a.id);
    a.name = textOr(get(m, "name"_L1), a.name);
    a.orderIndex = integerOr(get(m, "order_index"_L1), a.orderIndex, "order_index"_L1);
    a.gridWidth = numberOr(get(m, "grid_width"_L1), a.gridWidth, "grid_width"_L1);
    a.gridHeight = numberOr(get(m, "grid_height"_L1), a.gridHeight, "grid_height"_L1);
    a.colorHex = optText(get(m, "color_hex"_L1));
    // Only the integer 0 hides a floor; the snapshot turns booleans into 1/0
    // before it gets here, so a boolean at this point is a malformed map.
    a.isActive = flagTrueUnlessZeroStrict(get(m, "is_active"_L1), "is_active"_L1);
    return Floor(std::move(a));
}
