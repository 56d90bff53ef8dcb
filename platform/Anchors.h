#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

// Keeps each control's distance to the edges it is anchored to when its parent resizes.
class TAnchorLayout {
  public:
    explicit TAnchorLayout(QSize designClient) : designClient_(designClient) {}

    // Places the control at its designed rectangle and remembers its anchors.
    void Add(QWidget* control, QRect designed, int anchors);
    void Apply(QSize client) const;
    // Widens a control's designed rectangle (never narrows it) and places it anew.
    void GrowWidth(QWidget* control, int width, QSize client);

    // Gives a control another designed rectangle, keeping its anchors, and places it anew.
    void Redesign(QWidget* control, QRect designed, QSize client);

    // Where a control of this layout goes in a client area of this size (empty for another).
    QRect PlaceOf(const QWidget* control, QSize client) const;

    // Where a control with these anchors goes in a client area of this size.
    static QRect Place(QRect designed, int anchors, QSize designClient, QSize client);

  private:
    struct TEntry {
        QWidget* control;
        QRect designed;
        int anchors;
    };
    QSize designClient_;
    std::vector<TEntry> entries_;
};
