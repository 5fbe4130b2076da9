#pragma once
// The template menu: every channel INI file below data/template, one
// sub-menu per folder. Choosing one loads it into the current channel.
// Installed, the user's own templates come first, then a separator and the
// shipped ones: the user's are what they reach for, the shipped set is the
// same for everyone, and keeping the trees apart lets neither hide the other.

#include "files/TemplateScan.h"
#include "ui/form/FormServices.h"
#include "ui/form/ProgramFolders.h"

#include <functional>
#include <string>
#include <vector>

class ChannelEditor;
class ChannelIniStore;
class HandlerRunner;
class QMenu;

class TemplateMenu {
  public:
    TemplateMenu(QMenu *menu, const ProgramFolders &folders, ChannelEditor &editor,
                 const ChannelIniStore &inis, FileDialogState &saveDialog, HandlerRunner &handlers,
                 WindowServices services, std::function<bool()> mayReplaceChannel)
        : menu_(menu), folders_(folders), editor_(editor), inis_(inis), saveDialog_(saveDialog),
          handlers_(handlers), services_(std::move(services)),
          mayReplaceChannel_(std::move(mayReplaceChannel)) {}

    // Adds the templates below the menu's own items.
    void Build();
    // Loads the template whose file the item names, as its bytes.
    void MenuClick(const std::string &hint);
    // Saves the current channel as a new template and lists it.
    void KA2Click();

  private:
    void AddEntries(const std::vector<TemplateMenuEntry> &entries, QMenu *parent);
    // Where a new template is offered to go.
    QString Folder() const;

    QMenu *menu_; // T1
    const ProgramFolders &folders_;
    ChannelEditor &editor_;
    const ChannelIniStore &inis_;
    FileDialogState &saveDialog_; // SaveDialog2
    HandlerRunner &handlers_;
    WindowServices services_;
    // Asks about unsaved changes of the channel a template would replace;
    // false when the user keeps them.
    std::function<bool()> mayReplaceChannel_;
};
