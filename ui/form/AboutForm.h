#pragma once
// The About box: the program's icon, name and version; and the icon and font
// that every window of the program shares.

#include <QDialog>

#include <QFont>
#include <QIcon>

// The program's icon, from the resources built into the window library.
QIcon ProgramIcon();
// The font of the program's windows, which main() makes the application's.
QFont ProgramFont();

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget *owner = nullptr);
    void Button1Click();
};
