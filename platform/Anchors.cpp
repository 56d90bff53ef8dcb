/*
 * Computes where controls go when their parent's client area changes size. Each placement starts
 * from the designed rectangle and the designed client size, not from the current geometry, so
 * repeated resizing adds up no error. The layout keeps plain pointers to the controls, which must
 * be alive whenever it places them.
 */
#include "platform/Anchors.h"

#include <QWidget>

namespace {

// One axis: a control anchored at both ends stretches, at the far end only it moves.
void PlaceSpan(int& start, int& length, bool nearAnchor, bool farAnchor, int designSize, int size) {
    // Growth is negative in a smaller client area. With 200 designed and 260 now, a span at 150 of
    // length 40 moves to 210 when anchored at the far end, or becomes 100 long when anchored at
    // both.
    const int grow = size - designSize;
    if (nearAnchor && farAnchor) {
        length += grow;
    } else if (farAnchor) {
        start += grow;
    }
}

}  // namespace

void TAnchorLayout::Add(QWidget* control, QRect designed, int anchors) {
    control->setGeometry(designed);
    entries_.push_back({control, designed, anchors});
}

void TAnchorLayout::Apply(QSize client) const {
    for (const TEntry& entry : entries_) {
        entry.control->setGeometry(Place(entry.designed, entry.anchors, designClient_, client));
    }
}

void TAnchorLayout::GrowWidth(QWidget* control, int width, QSize client) {
    for (TEntry& entry : entries_) {
        // The comparison is with the designed width, as the current one may be stretched.
        if (entry.control == control && width > entry.designed.width()) {
            entry.designed.setWidth(width);
            control->setGeometry(Place(entry.designed, entry.anchors, designClient_, client));
        }
    }
}

void TAnchorLayout::Redesign(QWidget* control, QRect designed, QSize client) {
    for (TEntry& entry : entries_) {
        if (entry.control == control) {
            entry.designed = designed;
            control->setGeometry(Place(entry.designed, entry.anchors, designClient_, client));
        }
    }
}

QRect TAnchorLayout::PlaceOf(const QWidget* control, QSize client) const {
    for (const TEntry& entry : entries_) {
        if (entry.control == control) {
            return Place(entry.designed, entry.anchors, designClient_, client);
        }
    }
    return {};
}

QRect TAnchorLayout::Place(QRect designed, int anchors, QSize designClient, QSize client) {
    int x = designed.x();
    int y = designed.y();
    int width = designed.width();
    int height = designed.height();
    PlaceSpan(x, width, anchors & akLeft, anchors & akRight, designClient.width(), client.width());
    PlaceSpan(y, height, anchors & akTop, anchors & akBottom, designClient.height(),
              client.height());
    // A stretched control can shrink below nothing: 50 wide in an area 80 narrower gives -30,
    // which becomes 0.
    return {x, y, qMax(0, width), qMax(0, height)};
}
