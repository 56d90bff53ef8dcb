#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLineEdit;
class QToolButton;

// A spin button bound to one edit: steps the whole number in the edit by 1 within Min..Max,
// without wrapping, and writes it back as a plain integer. Up and Down in the edit do the same.
class TUpDown : public QWidget {
    Q_OBJECT
  public:
    explicit TUpDown(QWidget* parent = nullptr);

    // Binds the edit and writes the current position into it.
    void SetAssociate(QLineEdit* edit);
    QLineEdit* Associate() const { return associate_; }

    void SetRange(int min, int max);
    int Min() const { return min_; }
    int Max() const { return max_; }

    // Clamped into the range; the bound edit shows the new position.
    void SetPosition(int position);
    int Position() const { return position_; }

    // One click: +1 for up, -1 for down, from the number the edit shows; the edit counts as
    // modified by the user.
    void Step(int delta);

    // How the edit's text is read as a number; none for a text that is no number. Without a
    // reader only whole numbers are read.
    using TValueReader = std::function<std::optional<double>(const QString&)>;
    void SetValueReader(TValueReader reader) { reader_ = std::move(reader); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int CurrentValue() const;
    void WritePosition();

    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    TValueReader reader_;
};
