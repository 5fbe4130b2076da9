#pragma once
// What the main window asks of the desktop: message boxes, file dialogs,
// opening a document. The program uses the real ones; tests put in
// their own to answer dialogs and see what the user would have been shown.

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;
class QLocale;
class QWidget;

// The program's name, as the title of its window and its boxes.
inline constexpr char kProgramTitle[] = "Sonvara";

// A file dialog's settings that last from one use to the next within a run.
struct FileDialogState {
    QString title;
    QStringList filters; // "caption|pattern" entries in order
    int filterIndex = 1; // the chosen entry, from 1
    QString initialDir;
    QString fileName; // the last chosen full path
    bool mustExist = false;
};

// The name a save dialog's choice is written under: a name that ends in the
// extension of any of its entries (in any case) stays as it is, any other
// gets the chosen entry's extension, so the type written always matches the
// name. Applied before the dialog asks about replacing a file, so that the
// question is about the file that is written.
QString SaveFileName(const FileDialogState &state);

// The answer to "save the changes?".
enum class SaveAnswer { Save, Discard, Cancel };

struct FormServices {
    // A stop-icon box titled with the application's title; the text already
    // ends with its period.
    std::function<void(QWidget *parent, const QString &text)> showError;
    // The plain message box with an OK button.
    std::function<void(QWidget *parent, const QString &text)> showMessage;
    // Runs a save or open dialog; on OK it writes the chosen file and filter
    // entry back into the state and returns true.
    std::function<bool(QWidget *parent, FileDialogState &state, bool save)> runFileDialog;
    // Asks whether to save the changes first, with Save, Don't save and Cancel.
    std::function<SaveAnswer(QWidget *parent, const QString &text)> askToSave;
    // Asks whether to go on with a write that loses something, with OK and
    // Cancel; true for OK. Those who never write such a file need not set it.
    std::function<bool(QWidget *parent, const QString &text)> askToWrite =
        [](QWidget *, const QString &) { return false; };
    // Opens a document with the desktop's viewer for it; false when there
    // is nothing to show it with.
    std::function<bool(const QString &path, const QString &workingFolder)> openDocument;
    // Shows the About box modally.
    std::function<void(QWidget *parent)> showAbout;

    static FormServices Desktop();
};

// What the window's parts need of the services, bound to the window that
// the boxes and dialogs belong to.
struct WindowServices {
    std::function<void(const QString &text)> showMessage;
    std::function<bool(FileDialogState &state, bool save)> runFileDialog;
    std::function<SaveAnswer(const QString &text)> askToSave;
    std::function<bool(const QString &text)> askToWrite;
};

// Sets up the real file dialog from the state: its title, entries, the
// chosen one, the folder and file. "*.*" shows every file, as on Windows.
void PrepareFileDialog(QFileDialog &dialog, const FileDialogState &state, bool save);

// The real save dialog: the name is made by SaveFileName before Qt asks
// whether to replace an existing file.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(QWidget *parent, const FileDialogState &state);
    void accept() override;

  private:
    QStringList filters_;
};

// Qt's own texts (dialog and message box buttons) in the program's
// language; false when Qt has no translation installed for it.
bool LoadQtTranslations(QCoreApplication &application, const QLocale &locale);
