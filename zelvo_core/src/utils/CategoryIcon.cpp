/*
 * Gives a category icon's member name as text through enumtext::name.
 */
#include "CategoryIcon.h"

#include "utils/EnumText.h"

namespace CategoryIcons {

QString name(CategoryIcon icon) { return enumtext::name(icon); }

} // namespace CategoryIcons
