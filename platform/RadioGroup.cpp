#include "platform/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(qMax(1, columns)) {
    for (int i = 0; i < items.size(); ++i) {
        group_->addButton(new QRadioButton(items[i], this), i);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            UpdateTabStop();
            emit ItemIndexChanged(id);
        }
    });
    LayoutItems();
    UpdateTabStop();
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // Clearing a radio group needs exclusivity off for a moment.
    group_->setExclusive(false);
    if (QAbstractButton* checked = group_->checkedButton()) {
        checked->setChecked(false);
    }
    group_->setExclusive(true);
    UpdateTabStop();
}

int TRadioGroup::Count() const {
    return static_cast<int>(group_->buttons().size());
}

QRadioButton* TRadioGroup::Item(int index) const {
    return static_cast<QRadioButton*>(group_->button(index));
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    LayoutItems();
}

// Items fill the columns row by row below the caption, each column equally wide.
void TRadioGroup::LayoutItems() {
    const QRect area = contentsRect().adjusted(8, 0, -4, 0);
    const int count = Count();
    const int rows = (count + columns_ - 1) / columns_;
    if (rows == 0) {
        return;
    }
    const int columnWidth = area.width() / columns_;
    const int rowHeight = area.height() / rows;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns_;
        const int column = i % columns_;
        Item(i)->setGeometry(area.left() + column * columnWidth, area.top() + row * rowHeight,
                             columnWidth, rowHeight);
    }
}

// Tab stops at the chosen item only (the first while none is chosen), so that Space there
// cannot change the choice unseen; the arrow keys move the choice from it.
void TRadioGroup::UpdateTabStop() {
    QAbstractButton* stop = group_->checkedButton();
    if (stop == nullptr) {
        stop = group_->button(0);
    }
    for (QAbstractButton* button : group_->buttons()) {
        const Qt::FocusPolicy policy = button->focusPolicy();
        button->setFocusPolicy(button == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}
