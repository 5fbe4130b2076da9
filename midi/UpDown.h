#pragma once
// Two small arrow buttons that step the integer in an edit beside them,
// held to a range without wrapping around.

#include <QWidget>

class QLineEdit;

class UpDown : public QWidget {
    Q_OBJECT
  public:
    UpDown(QLineEdit *associate, int minimum, int maximum, int position, QWidget *parent);
    int Position() const { return position_; }
    void Step(int delta);

  private:
    QLineEdit *associate_;
    int minimum_;
    int maximum_;
    int position_;
};
