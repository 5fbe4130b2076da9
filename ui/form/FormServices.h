#pragma once
// What the main window asks of the desktop: message boxes, file dialogs,
// opening a document. The program uses the real ones; tests put in
// their own to answer dialogs and see what the user would have been shown.

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

// A file dialog's settings that last from one use to the next within a run.
struct FileDialogState {
    QString title;
    QStringList filters; // "caption|pattern" entries in order
    int filterIndex = 1; // the chosen entry, from 1
    QString defaultExt;  // without the dot; empty for none
    QString initialDir;
    QString fileName; // the last chosen full path
    bool overwritePrompt = false;
    bool mustExist = false;
};

struct FormServices {
    // A stop-icon box titled with the application's title; the text already
    // ends with its period.
    std::function<void(QWidget *parent, const QString &text)> showError;
    // The plain message box with an OK button.
    std::function<void(QWidget *parent, const QString &text)> showMessage;
    // Runs a save or open dialog; on OK it writes the chosen file and filter
    // entry back into the state and returns true.
    std::function<bool(QWidget *parent, FileDialogState &state, bool save)> runFileDialog;
    // Opens a document with the desktop's viewer for it.
    std::function<void(const QString &path, const QString &workingFolder)> openDocument;
    // Shows the About box modally.
    std::function<void(QWidget *parent)> showAbout;

    static FormServices Desktop();
};

// What the window's parts need of the services, bound to the window that
// the boxes and dialogs belong to.
struct WindowServices {
    std::function<void(const QString &text)> showMessage;
    std::function<bool(FileDialogState &state, bool save)> runFileDialog;
};

// Sets up the real file dialog from the state: its entries, the chosen one,
// the folder and file. "*.*" shows every file, as on Windows.
void PrepareFileDialog(QFileDialog &dialog, const FileDialogState &state, bool save);
