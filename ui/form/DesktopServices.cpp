// The real desktop behind the window's message boxes, dialogs and viewer.

#include "ui/form/AboutForm.h"
#include "ui/form/FormServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QThread>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace {

// The title of all four kinds of box the desktop shows: error, message, save question and write
// question.
const QString kTitle = QString::fromLatin1(kProgramTitle);

// "caption|pattern" as Qt writes a name filter: the caption already shows
// the pattern in brackets, so Qt can read it from there.
QStringList NameFilters(const QStringList &filters) {
    // Each entry is "caption|pattern" and keeps its place in the result, which FilterIndexOf
    // relies on to turn Qt's chosen name back into a 1-based entry number. For example,
    // "Settings|*.nn" becomes "Settings (*.nn)", while "Settings (*.nn)|*.nn" stays as it is.
    QStringList names;
    for (const QString &filter : filters) {
        // The caption is the text before the first bar and the pattern is all the text after it.
        // An entry without a bar gets an empty pattern and becomes "caption ()".
        const QString caption = filter.section(QLatin1Char('|'), 0, 0);
        const QString pattern = filter.section(QLatin1Char('|'), 1);
        names.append(caption.contains(QLatin1Char('('))
                         ? caption
                         : caption + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return names;
}

// Windows reads "*.*" as every file, while Qt's wildcard wants a dot in the
// name. While such an entry is chosen, the dialog's list filters nothing.
void ShowEveryFileFor(QFileDialog &dialog, const QStringList &filters, const QStringList &names) {
    // Only Qt's own widget dialog has a QFileSystemModel child to find.
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return; // a native dialog filters by itself
    // The lambda holds copies of both lists because the connection outlives this call. Both lists
    // are in the same order, so a displayed name's index is also its entry's index. An empty name
    // filter list makes the model list every file, whatever Qt's wildcard would have matched.
    const auto apply = [model, filters, names](const QString &chosen) {
        const qsizetype index = names.indexOf(chosen);
        if (index >= 0 && filters[index].section(QLatin1Char('|'), 1) == QStringLiteral("*.*"))
            model->setNameFilters({});
    };
    // The model is the connection's context, so the link ends with the model.
    QObject::connect(&dialog, &QFileDialog::filterSelected, model, apply);
    // The entry chosen before this connection existed is checked here once, because its selection
    // emitted nothing this lambda could hear.
    apply(dialog.selectedNameFilter());
}

// The extension of an entry's pattern ("*.nn" gives "nn"); empty for "*.*".
QString PatternExtension(const QString &filter) {
    // "*.nn" gives "nn". "*.*" gives "*", which holds a star and so yields empty. A list such as
    // "*.a;*.b" gives "a;*.b", which is also empty. A pattern not starting with "*." yields empty
    // too.
    const QString pattern = filter.section(QLatin1Char('|'), 1);
    const QString extension = pattern.section(QLatin1Char('.'), 1);
    return pattern.startsWith(QStringLiteral("*.")) && !extension.contains(QLatin1Char('*'))
               ? extension
               : QString();
}

// filterIndex is 1-based. Zero or an index past the last entry gives no extension.
QString ChosenExtension(const FileDialogState &state) {
    return state.filterIndex >= 1 && state.filterIndex <= state.filters.size()
               ? PatternExtension(state.filters[state.filterIndex - 1])
               : QString();
}

// Picks the entry that Qt shows under this name, so that the state says
// which entry was chosen last.
int FilterIndexOf(const QStringList &names, const QString &chosen) {
    // indexOf returns -1 for a name that is not in the list, so an unknown name gives 0. That is
    // the "none chosen" value that ChosenExtension and PrepareFileDialog skip.
    return static_cast<int>(names.indexOf(chosen)) + 1;
}

} // namespace

// With filters {"A|*.nn", "All|*.*"} and entry 1 chosen, "song" becomes "song.nn", "song.NN" stays
// as it is, and "song.txt" becomes "song.txt.nn". With entry 2 chosen, "song" stays bare. Only the
// part after the last '/' is looked at, so a dot in a folder name does not count.
QString SaveFileName(const FileDialogState &state) {
    const QString name = state.fileName.section(QLatin1Char('/'), -1);
    if (name.contains(QLatin1Char('.'))) {
        const QString extension = name.section(QLatin1Char('.'), -1);
        for (const QString &filter : state.filters)
            if (const QString known = PatternExtension(filter);
                !known.isEmpty() && extension.compare(known, Qt::CaseInsensitive) == 0)
                return state.fileName;
    }
    const QString chosen = ChosenExtension(state);
    return chosen.isEmpty() ? state.fileName : state.fileName + QLatin1Char('.') + chosen;
}

void PrepareFileDialog(QFileDialog &dialog, const FileDialogState &state, bool save) {
    dialog.setWindowTitle(state.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog accepts a name that does not exist yet unless mustExist is set.
    dialog.setFileMode(save || !state.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList names = NameFilters(state.filters);
    dialog.setNameFilters(names);
    // An out-of-range filterIndex leaves the selection to Qt.
    if (state.filterIndex >= 1 && state.filterIndex <= names.size())
        dialog.selectNameFilter(names[state.filterIndex - 1]);
    if (save) {
        // The suffix follows the chosen entry, so a bare name gets the type
        // that the dialog shows.
        dialog.setDefaultSuffix(ChosenExtension(state));
        // The dialog is captured by reference. That reference is sound because the dialog itself
        // is the connection's context, so the lambda cannot run once the dialog is gone. Choosing
        // the "*.*" entry sets an empty suffix, so a bare name then stays bare.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, filters = state.filters, names](const QString &chosen) {
                             FileDialogState picked;
                             picked.filters = filters;
                             picked.filterIndex = FilterIndexOf(names, chosen);
                             dialog.setDefaultSuffix(ChosenExtension(picked));
                         });
    }
    if (!state.fileName.isEmpty())
        dialog.selectFile(state.fileName);
    else if (!state.initialDir.isEmpty())
        dialog.setDirectory(state.initialDir);
    // This call runs last, after the filters and the selection are set, so that a "*.*" entry
    // chosen beforehand is already seen.
    ShowEveryFileFor(dialog, state.filters, names);
}

// filters_ keeps the raw entries so that accept can rebuild the displayed names and match the
// chosen one.
SaveDialog::SaveDialog(QWidget *parent, const FileDialogState &state)
    : QFileDialog(parent), filters_(state.filters) {
    // Qt's own dialog, so that its question about replacing a file comes
    // after the name has its extension.
    setOption(QFileDialog::DontUseNativeDialog);
    PrepareFileDialog(*this, state, true);
}

// Before Qt accepts, the first selected name gets the extension SaveFileName would give it, and
// the dialog is pointed at that name. Qt's checks then see the final name.
void SaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        FileDialogState chosen;
        chosen.filters = filters_;
        // The displayed name is mapped back to a 1-based entry through the same NameFilters list
        // that PrepareFileDialog set.
        chosen.filterIndex = FilterIndexOf(NameFilters(filters_), selectedNameFilter());
        chosen.fileName = files.constFirst();
        if (const QString named = SaveFileName(chosen); named != chosen.fileName)
            selectFile(named);
    }
    QFileDialog::accept();
}

namespace {

// When the dialog is accepted, state takes the first selected file and the chosen entry, and the
// function returns true. When it is cancelled or nothing is selected, state stays untouched and
// the function returns false. The unique_ptr destroys the dialog on return, even though it has a
// parent.
bool RunFileDialog(QWidget *parent, FileDialogState &state, bool save) {
    std::unique_ptr<QFileDialog> dialog;
    if (save) {
        dialog = std::make_unique<SaveDialog>(parent, state);
    } else {
        dialog = std::make_unique<QFileDialog>(parent);
        PrepareFileDialog(*dialog, state, false);
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    state.fileName = dialog->selectedFiles().constFirst();
    state.filterIndex = FilterIndexOf(NameFilters(state.filters), dialog->selectedNameFilter());
    return true;
}

// Save is the default button and Escape gives Cancel. Any other result, such as closing the box,
// also maps to Cancel.
SaveAnswer AskToSave(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, kTitle, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

// Cancel is both the default and the Escape button, so only an explicit OK lets the write go
// ahead.
bool AskToWrite(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Warning, kTitle, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

// The application is the translator's parent, so a loaded translator lives as long as the
// application does. If no "qtbase" file for the locale is found in Qt's translations folder, the
// translator is deleted and the function returns false.
bool LoadQtTranslations(QCoreApplication &application, const QLocale &locale) {
    auto *translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

// Every box here is modal through exec. openDocument ignores its second argument and opens the
// path with the desktop's handler for local files.
FormServices FormServices::Desktop() {
    FormServices services;
    services.showError = [](QWidget *parent, const QString &text) {
        QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok, parent);
        box.exec();
    };
    services.showMessage = [](QWidget *parent, const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, parent);
        box.exec();
    };
    services.runFileDialog = RunFileDialog;
    services.askToSave = AskToSave;
    services.askToWrite = AskToWrite;
    services.openDocument = [](const QString &path, const QString &) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    services.showAbout = [](QWidget *parent) {
        TForm2 about(parent);
        about.exec();
    };
    return services;
}
