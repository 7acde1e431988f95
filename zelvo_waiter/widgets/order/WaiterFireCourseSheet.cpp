/*
 * Offers a choice of course and hands the chosen one back to the coroutine that opened the sheet.
 * The constructor counts the unsent units per course and builds the tiles from them; a tap calls
 * finish, whose value show() awaits through the host. Nothing is sent to the kitchen here: the
 * caller acts on the result.
 */
#include "WaiterFireCourseSheet.h"

#include "ZelvoOverlayHost.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "theme/WaiterCourseLooks.h"
#include "theme/WaiterPalette.h"
#include "widgets/order/WaiterCheckLabels.h"
#include "widgets/WaiterLabels.h"
#include "widgets/order/WaiterTableActionTile.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using WaiterLabels::setInk;

int WaiterFireCourseSheet::unsentCount(const QList<CartItem> &items, CourseType course) {
    int count = 0;
    for (const CartItem &item : items) {
        // Rounding is per line, before adding: unsent quantities of 0.5 and 1.25 count as 1 + 2 =
        // 3, not as 1.75 rounded up to 2.
        if (item.course() == course) count += int(std::ceil(item.unsentKitchenQty()));
    }
    return count;
}

QString WaiterFireCourseSheet::subtitleFor(int unsent) {
    if (unsent < 1) return QStringLiteral("Aucun nouvel article sur ce service");
    return QString::number(unsent) + QStringLiteral(" article(s) prêt(s) à lancer en cuisine");
}

WaiterFireCourseSheet::WaiterFireCourseSheet(const QString &tableName, const QList<CartItem> &items,
                                             QWidget *parent)
    : ZelvoOverlay(parent) {
    setObjectName(QStringLiteral("fire_course_sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(0);

    _title = new WaiterElidingLabel(this);
    _title->setObjectName(QStringLiteral("fire_course_title"));
    _title->setText(QStringLiteral("Lancer par Cours · ") + tableName);
    ZelvoTypography::style(18, QFont::Bold).applyTo(_title);
    column->addWidget(_title);
    column->addSpacing(4);
    _hint = new QLabel(QStringLiteral("Envoie uniquement les articles non lancés du service choisi"), this);
    _hint->setObjectName(QStringLiteral("fire_course_hint"));
    _hint->setTextFormat(Qt::PlainText);
    _hint->setWordWrap(true);
    ZelvoTypography::style(13, QFont::Medium).applyTo(_hint);
    column->addWidget(_hint);
    column->addSpacing(16);

    for (CourseType course : courses) {
        // The count is worked out once, from the items passed in; the subtitle does not follow
        // later changes to the order.
        auto *tile = new WaiterTableActionTile(
            QStringLiteral("fire_course_") + CourseTypes::name(course), WaiterCourseLooks::fireIcon(course),
            WaiterCourseLooks::color(course), WaiterCourseLooks::fireTitle(course),
            subtitleFor(unsentCount(items, course)), false, this);
        // The type given to finish is the one show() asks of showSheet; change both together.
        connect(tile, &QAbstractButton::clicked, this, [this, course] { finish<CourseType>(course); });
        // The gap goes before each tile but the first, so none is left above the bottom margin.
        if (!_tiles.isEmpty()) column->addSpacing(10);
        column->addWidget(tile);
        _tiles << tile;
    }
    // The first colours are set here, as a theme event comes only on a later change.
    _restyle();
}

// The name and items are taken by value: the coroutine keeps its own copies while suspended,
// whereas a reference could outlive the caller's object. Without a host the result is the same as
// closing the sheet without a choice.
QCoro::Task<std::optional<CourseType>> WaiterFireCourseSheet::show(ZelvoOverlayHost *host, QString tableName,
                                                                   QList<CartItem> items) {
    if (!host) co_return std::nullopt;
    auto *sheet = new WaiterFireCourseSheet(tableName, items);
    co_return co_await host->showSheet<CourseType>(sheet);
}

bool WaiterFireCourseSheet::event(QEvent *event) {
    if (event->type() == ZelvoPalette::themeChangeEvent()) _restyle();
    return ZelvoOverlay::event(event);
}

void WaiterFireCourseSheet::_restyle() {
    setInk(_title, WaiterPalette::inkPrimary(this));
    setInk(_hint, WaiterPalette::inkSecondary(this));
}
