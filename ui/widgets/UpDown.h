#pragma once
// Two small arrow buttons that step the integer in an edit beside them,
// held to a range without wrapping around. The Up and Down keys in the edit
// step it as the buttons do; the buttons themselves take no focus.

#include <QWidget>

class QLineEdit;

class UpDown : public QWidget {
    Q_OBJECT
  public:
    UpDown(QLineEdit *associate, int minimum, int maximum, int position, QWidget *parent);
    int Position() const { return position_; }
    void Step(int delta);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *associate_;
    int minimum_;
    int maximum_;
    int position_;
};
