#pragma once
// Dialogs and message boxes that answer at once, so that a benchmark times
// the window and not a person.

#include "ui/form/FormServices.h"

inline FormServices QuietServices() {
    FormServices services;
    services.showError = [](QWidget *, const QString &) {};
    services.showMessage = [](QWidget *, const QString &) {};
    services.runFileDialog = [](QWidget *, FileDialogState &, bool) { return false; };
    services.askToSave = [](QWidget *, const QString &) { return SaveAnswer::Discard; };
    services.openDocument = [](const QString &, const QString &) { return true; };
    services.showAbout = [](QWidget *) {};
    return services;
}
