#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons laid out in columns; ItemIndex -1 means none chosen.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    int Count() const;
    QRadioButton* Item(int index) const;

  signals:
    void ItemIndexChanged(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void LayoutItems();
    void UpdateTabStop();

    QButtonGroup* group_;
    int columns_;
};
