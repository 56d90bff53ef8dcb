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
    // Shows the window beside `window` (right of it, else left of it, within the work area), as
    // the dialogs open; a visible one only comes to the front.
    void ShowBeside(const QWidget& window);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceBeside(const QRect& main, const QRect& workArea);

    QTableWidget* table_ = nullptr;
};
