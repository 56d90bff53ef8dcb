/*
 * Steps a number held in a line edit, by two arrow buttons or the Up and Down keys. Both ways end
 * in Step, which reads the edit through CurrentValue, then stores and shows the clamped sum
 * through SetPosition. Typing does not change position_, which is the fallback when there is no
 * edit or its text is not a number.
 */
#include "platform/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QToolButton* MakeArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Clicking an arrow thus leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent),
      up_(MakeArrowButton(Qt::UpArrow, this)),
      down_(MakeArrowButton(Qt::DownArrow, this)) {
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetAssociate(QLineEdit* edit) {
    if (associate_ != nullptr) {
        associate_->removeEventFilter(this);
    }
    associate_ = edit;
    if (associate_ != nullptr) {
        associate_->installEventFilter(this);
        WritePosition();
    }
}

void TUpDown::SetRange(int min, int max) {
    min_ = min;
    // A max below min collapses the range, (5, 3) to 5..5, since std::clamp needs ordered limits.
    // The edit keeps its text until the next write.
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    WritePosition();
}

void TUpDown::Step(int delta) {
    // Widened so that a sum near the int limits cannot overflow before the clamp; in 0..100, 100 +
    // 1 becomes 101 and then 100.
    const long long next = static_cast<long long>(CurrentValue()) + delta;
    SetPosition(int(std::clamp<long long>(next, min_, max_)));
    // A step is the user's edit, as typing is.
    if (associate_ != nullptr) {
        // Has to follow SetPosition, because setText clears the modified flag.
        associate_->setModified(true);
    }
}

// The edit's number rounded to a whole one (halves to even) and kept in range; the last
// position when the edit holds no number.
int TUpDown::CurrentValue() const {
    if (associate_ == nullptr) {
        return position_;
    }
    if (reader_) {
        const std::optional<double> value = reader_(associate_->text());
        // Clamped before the cast, as a double beyond int's range must not be converted.
        return value ? int(std::clamp(std::nearbyint(*value), double(min_), double(max_)))
                     : position_;
    }
    bool ok = false;
    const long long value = associate_->text().trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<long long>(value, min_, max_)) : position_;
}

void TUpDown::WritePosition() {
    if (associate_ != nullptr) {
        associate_->setText(QString::number(position_));
    }
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == associate_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumed, so the edit does not handle the key too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The lower button takes the odd pixel: 21 splits into 10 and 11.
    const int upperHeight = height() / 2;
    up_->setGeometry(0, 0, width(), upperHeight);
    down_->setGeometry(0, upperHeight, width(), height() - upperHeight);
}
