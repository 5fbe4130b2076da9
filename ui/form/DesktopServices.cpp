// The real desktop behind the window's message boxes, dialogs and viewer.

#include "ui/form/AboutForm.h"
#include "ui/form/FormServices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

namespace {

const QString kTitle = QStringLiteral("Sonvara");

// "caption|pattern" as Qt writes a name filter: the caption already shows
// the pattern in brackets, so Qt can read it from there.
QStringList NameFilters(const QStringList &filters) {
    QStringList names;
    for (const QString &filter : filters) {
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
    auto *model = dialog.findChild<QFileSystemModel *>();
    if (!model)
        return; // a native dialog filters by itself
    const auto apply = [model, filters, names](const QString &chosen) {
        const qsizetype index = names.indexOf(chosen);
        if (index >= 0 && filters[index].section(QLatin1Char('|'), 1) == QStringLiteral("*.*"))
            model->setNameFilters({});
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, model, apply);
    apply(dialog.selectedNameFilter());
}

} // namespace

void PrepareFileDialog(QFileDialog &dialog, const FileDialogState &state, bool save) {
    dialog.setWindowTitle(state.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !state.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!state.overwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList names = NameFilters(state.filters);
    dialog.setNameFilters(names);
    if (state.filterIndex >= 1 && state.filterIndex <= names.size())
        dialog.selectNameFilter(names[state.filterIndex - 1]);
    dialog.setDefaultSuffix(state.defaultExt);
    if (!state.fileName.isEmpty())
        dialog.selectFile(state.fileName);
    else if (!state.initialDir.isEmpty())
        dialog.setDirectory(state.initialDir);
    ShowEveryFileFor(dialog, state.filters, names);
}

namespace {

bool RunFileDialog(QWidget *parent, FileDialogState &state, bool save) {
    QFileDialog dialog(parent);
    PrepareFileDialog(dialog, state, save);
    const QStringList names = NameFilters(state.filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    state.fileName = dialog.selectedFiles().constFirst();
    state.filterIndex = static_cast<int>(names.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

} // namespace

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
    services.openDocument = [](const QString &path, const QString &) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    services.showAbout = [](QWidget *parent) {
        TForm2 about(parent);
        about.exec();
    };
    return services;
}
