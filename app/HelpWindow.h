#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QTableWidget;

// F1 (or ?): every key and mouse action of the program in one window, in the chosen language.
class THelpWindow : public QDialog {
    Q_OBJECT
  public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Each input with what it does, as the window lists them.
    std::vector<std::pair<QString, QString>> Entries() const;

  private:
    QTableWidget* table_ = nullptr;
};
