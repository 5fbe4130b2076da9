#pragma once
// The About box: the program's icon, name and version.

#include <QDialog>

#include <QIcon>

// The program's icon, from the resources built into the window library.
QIcon ProgramIcon();

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget *owner = nullptr);
    void Button1Click();
};
