// The window's controls, placed as the form was designed: group boxes at
// fixed positions, each parameter as a label, an edit and a track bar.

#include "ui/form/MainForm.h"

#include "core/ShiftJis.h"
#include "gs/PartParameters.h"
#include "ui/form/ChannelEditor.h"
#include "ui/form/PartControls.h"
#include "ui/form/PreviewKeyboard.h"
#include "ui/form/ProgramGroup.h"
#include "ui/widgets/ColumnMenu.h"
#include "ui/widgets/ElidingComboBox.h"
#include "ui/widgets/KeyPanel.h"
#include "ui/widgets/UpDown.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QValidator>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

struct GroupLayout {
    const char *name;
    const char *caption;
    QRect geometry;
};

// The group boxes, in the order of kGroups.
enum Group {
    kVibrato,
    kFilter,
    kEnvelope,
    kPreview,
    kProgram,
    kVolume,
    kEffect,
    kPart,
    kGroupCount
};

constexpr int kEditWidth = 121;
constexpr int kEditHeight = 20;
constexpr int kBarHeight = 17;
constexpr int kLabelHeight = 12;
constexpr int kSlotLeft = 8;
constexpr int kTickInterval = 8;

// Where the control of a part parameter stands; its caption, range and
// first value come from the parameter's row of the part table.
struct ParameterLayout {
    Group group;
    ValueField field;
    int number; // the edit is "Edit<number>", its bar "TrackBar<number>"
    int labelTop;
};

// Group captions sit on the frame line, a little in from its left end, as a
// classic group box draws them; the frame starts half a caption down. Drop-
// down lists show as many rows as they are given, not the screen's height.
constexpr const char *kClassicLook =
    "QGroupBox { border: 2px groove palette(mid); margin-top: 6px; }"
    "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
    " left: 6px; padding: 0px 2px; }"
    "QComboBox { combobox-popup: 0; }";

const GroupLayout kGroups[kGroupCount] = {
    {"GroupBox1", "Vibrato", {0, 32, 137, 169}},
    {"GroupBox2", "Low Pass Filter", {144, 32, 137, 169}},
    {"GroupBox3", "Envelope", {288, 32, 137, 169}},
    {"GroupBox4", "Preview", {0, 344, 425, 145}},
    {"GroupBox5", "Program", {0, 200, 137, 145}},
    {"GroupBox6", "Volume", {144, 200, 137, 145}},
    {"GroupBox7", "Effect", {288, 200, 137, 145}},
    // Right of the designed window, so that everything there stays where it
    // was and the window keeps its height.
    {"GroupBox8", "GS ﾊﾟｰﾄ", {432, 32, 137, 457}},
};

const ParameterLayout kParameters[] = {
    {kVibrato, &TChannelData::VibRate, 1, 16},   {kVibrato, &TChannelData::VibDepth, 2, 64},
    {kVibrato, &TChannelData::VibDelay, 3, 112}, {kFilter, &TChannelData::Cutoff, 4, 16},
    {kFilter, &TChannelData::Resonance, 6, 112}, {kEnvelope, &TChannelData::Attack, 7, 16},
    {kEnvelope, &TChannelData::Decay, 8, 64},    {kEnvelope, &TChannelData::Release, 9, 112},
    {kVolume, &TChannelData::Volume, 14, 16},    {kVolume, &TChannelData::Expression, 15, 80},
    {kEffect, &TChannelData::Reverb, 16, 16},    {kEffect, &TChannelData::Chorus, 17, 80},
    {kPart, &TChannelData::Pan, 19, 16},
    {kPart, &TChannelData::BendRange, 20, 72},
    {kPart, &TChannelData::CoarseTune, 21, 128},
    {kPart, &TChannelData::FineTune, 22, 184},
    {kPart, &TChannelData::KeyShift, 23, 240},
    {kPart, &TChannelData::VelocityDepth, 24, 296},
    {kPart, &TChannelData::VelocityOffset, 25, 352},
};

// Where a setting of named states stands: its label, and under it a list of
// its row's choices, "ComboBox<number>".
struct ChoiceLayout {
    Group group;
    ValueField field;
    int number;
    int labelTop;
};

// The rhythm assignment is three states, not an amount: a list names them
// where a bar would suggest something between normal and drums, and it fits
// under the last pair, which a label, an edit and a bar would not.
const ChoiceLayout kChoices[] = {
    {kPart, &TChannelData::RhythmPart, 3, 408},
};

// The volume and effect groups leave more room between the edit and its bar.
int BarOffset(int number) {
    return number >= 14 && number <= 17 ? 40 : 32;
}

// Parameter labels are numbered after their edit, past the names the design
// already uses for other labels.
QString ParameterLabelName(int number) {
    return QStringLiteral("Label%1").arg(number >= 14 ? number + 1 : number);
}

QLabel *AddLabel(QWidget *parent, const char *name, const QString &caption, QPoint at) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->adjustSize();
    label->setGeometry(at.x(), at.y(), label->width(), kLabelHeight + 2);
    return label;
}

QLineEdit *AddEdit(QWidget *parent, const QString &name, const QString &text, QRect geometry) {
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

// A bar whose top rows lie under the edit above it (the design overlaps
// them) draws its groove, handle and ticks in the rows below, and takes the
// mouse there too, so the edit stays whole.
class TrackBar : public QSlider {
  public:
    TrackBar(int coveredTop, QWidget *parent)
        : QSlider(Qt::Horizontal, parent), coveredTop_(coveredTop) {}

  protected:
    void initStyleOption(QStyleOptionSlider *option) const override {
        QSlider::initStyleOption(option);
        option->rect.setTop(option->rect.top() + coveredTop_);
    }
    // Nothing of the bar, not even the shadow of its handle, reaches the edit.
    void resizeEvent(QResizeEvent *event) override {
        QSlider::resizeEvent(event);
        if (coveredTop_ > 0)
            setMask(QRegion(rect().adjusted(0, coveredTop_, 0, 0)));
    }

  private:
    int coveredTop_;
};

// Adds a bar below `edit`; the edit is kept above the bar where they overlap.
QSlider *AddBar(QWidget *parent, const QString &name, QRect geometry, int minimum, int maximum,
                int position, QWidget *edit) {
    const int covered = std::max(0, edit->geometry().bottom() + 1 - geometry.top());
    auto *bar = new TrackBar(covered, parent);
    bar->setObjectName(name);
    bar->setGeometry(geometry);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setTickInterval(kTickInterval);
    bar->setPageStep(kTickInterval);
    edit->raise();
    return bar;
}

// Keeps a track name within the 11 bytes that the record holds in Shift-JIS
// and refuses characters that Shift-JIS cannot hold. A name read from a file
// may already hold such characters: editing it may keep them, not add more.
class TrackNameValidator : public QValidator {
  public:
    TrackNameValidator(std::function<QString()> shownName, QObject *parent)
        : QValidator(parent), shownName_(std::move(shownName)) {}
    State validate(QString &input, int &) const override;

  private:
    std::function<QString()> shownName_; // the name as the channel was shown
};

} // namespace

QValidator::State TrackNameValidator::validate(QString &input, int &) const {
    const auto unheld = [](const QString &text) {
        return text.size() - HeldInShiftJis(text).size();
    };
    const bool fits = ToShiftJis(input).size() <= kTrackNameSize - 1;
    return fits && unheld(input) <= unheld(shownName_()) ? Acceptable : Invalid;
}

void TForm1::BuildControls() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(569, 490);
    // Before the controls exist: set afterwards, it would polish each of
    // them a second time, which costs the start a noticeable while.
    client->setStyleSheet(QString::fromLatin1(kClassicLook));
    setCentralWidget(client);

    AddLabel(client, "Label5", QStringLiteral("Channel"), {8, 4});
    // Each channel is named beside its number in the designed width.
    ComboBox1 = new ElidingComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(56, 0, 73, 20);
    for (int channel = 1; channel <= kChannelCount; ++channel)
        ComboBox1->addItem(QString::number(channel));
    ComboBox1->setMaxVisibleItems(kChannelCount);

    AddLabel(client, "Label19", QStringLiteral("Track Name"), {192, 4});
    Edit18 = AddEdit(client, QStringLiteral("Edit18"), QString(), {264, 0, 49, 20});
    Edit18->setValidator(
        new TrackNameValidator([this] { return FromShiftJis(editor_->ShownTrackName()); }, Edit18));

    std::array<QGroupBox *, kGroupCount> groups{};
    for (int index = 0; index < kGroupCount; ++index) {
        const GroupLayout &item = kGroups[index];
        groups[index] = new QGroupBox(QString::fromUtf8(item.caption), client);
        groups[index]->setObjectName(QString::fromLatin1(item.name));
        groups[index]->setGeometry(item.geometry);
    }
    BuildParameterGroups(groups);
    BuildProgramGroup(groups[kProgram]);
    BuildPreviewGroup(groups[kPreview]);

    // The tab order of the design, given for the window's top-level controls.
    SetTabOrder({groups[kVibrato], groups[kFilter], groups[kEnvelope], ComboBox1, groups[kPreview],
                 groups[kProgram], groups[kVolume], groups[kEffect], Edit18, groups[kPart]});
    GuardWheel();
}

namespace {

// Inside a group its controls follow from top to bottom, left to right.
QList<QWidget *> TabStopsOf(QWidget *control) {
    if (!qobject_cast<QGroupBox *>(control))
        return {control};
    QList<QWidget *> stops;
    for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->focusPolicy() & Qt::TabFocus)
            stops.append(child);
    std::sort(stops.begin(), stops.end(), [](const QWidget *a, const QWidget *b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return stops;
}

} // namespace

void TForm1::SetTabOrder(std::initializer_list<QWidget *> controls) {
    QList<QWidget *> chain;
    for (QWidget *control : controls)
        chain += TabStopsOf(control);
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    chain.first()->setFocus(); // the window opens on the first control of "Vibrato"
}

void TForm1::GuardWheel() {
    // A wheel turned over a list or a bar changes it only when it has the
    // focus; turning it never moves the focus there.
    for (QWidget *control : findChildren<QWidget *>()) {
        if (qobject_cast<QComboBox *>(control) || qobject_cast<QSlider *>(control)) {
            control->setFocusPolicy(Qt::StrongFocus);
            control->installEventFilter(this);
        }
    }
}

void TForm1::BuildParameterGroups(std::span<QGroupBox *const> groups) {
    for (const ParameterLayout &item : kParameters) {
        const PartParameter &parameter = ParameterOf(item.field);
        QGroupBox *group = groups[item.group];
        const QString number = QString::number(item.number);
        QLabel *label = AddLabel(group, ParameterLabelName(item.number).toLatin1().constData(),
                                 QString::fromUtf8(parameter.caption), {kSlotLeft, item.labelTop});
        QLineEdit *edit = AddEdit(group, QStringLiteral("Edit") + number,
                                  ShownValue(parameter, parameter.defaultValue),
                                  {kSlotLeft, item.labelTop + 16, kEditWidth, kEditHeight});
        QSlider *bar =
            AddBar(group, QStringLiteral("TrackBar") + number,
                   {kSlotLeft, item.labelTop + BarOffset(item.number), kEditWidth, kBarHeight},
                   parameter.minimum, parameter.maximum, parameter.defaultValue, edit);
        if (parameter.hint)
            for (QWidget *control : std::initializer_list<QWidget *>{label, edit, bar})
                control->setToolTip(QString::fromUtf8(parameter.hint));
        parts_->Bind({&parameter, edit, bar});
    }
    for (const ChoiceLayout &item : kChoices)
        BuildChoice(groups[item.group], ParameterOf(item.field), item.number, item.labelTop);
}

void TForm1::BuildChoice(QGroupBox *group, const PartParameter &parameter, int number,
                         int labelTop) {
    QLabel *label =
        AddLabel(group, QStringLiteral("ChoiceLabel%1").arg(number).toLatin1().constData(),
                 QString::fromUtf8(parameter.caption), {kSlotLeft, labelTop});
    auto *box = new QComboBox(group);
    box->setObjectName(QStringLiteral("ComboBox%1").arg(number));
    box->setGeometry(kSlotLeft, labelTop + 16, kEditWidth, kEditHeight);
    for (const char *name : parameter.choices)
        box->addItem(QString::fromUtf8(name));
    box->setCurrentIndex(parameter.defaultValue - parameter.minimum);
    if (parameter.hint)
        for (QWidget *control : std::initializer_list<QWidget *>{label, box})
            control->setToolTip(QString::fromUtf8(parameter.hint));
    parts_->Bind(ChoiceControl{&parameter, box});
}

void TForm1::BuildProgramGroup(QGroupBox *group) {
    AddLabel(group, "Label12", QStringLiteral("Bank(MAP - Variation)"), {8, 16});
    Edit11 = AddEdit(group, QStringLiteral("Edit11"), QStringLiteral("0"), {8, 32, 53, 20});
    AddLabel(group, "Label14", QStringLiteral("-"), {65, 36});
    Edit12 = AddEdit(group, QStringLiteral("Edit12"), QStringLiteral("0"), {76, 32, 53, 20});
    AddLabel(group, "Label13", QStringLiteral("Program Number"), {8, 64});
    ComboBox2 = new QComboBox(group);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(8, 80, 121, 20);
    ComboBox2->setMaxVisibleItems(30);
    QFont fixed = font();
    fixed.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                       QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    fixed.setPixelSize(12);
    ComboBox2->setFont(fixed);
    ComboBox2->view()->setMinimumWidth(220); // names are wider than the closed list

    PopupMenu1 = new ColumnMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new ColumnMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    for (QLineEdit *edit : {Edit11, Edit12}) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        ColumnMenu *menu = edit == Edit11 ? PopupMenu2 : PopupMenu1;
        connect(edit, &QLineEdit::customContextMenuRequested, menu,
                [edit, menu](const QPoint &at) { menu->Popup(edit->mapToGlobal(at)); });
    }
    program_ = std::make_unique<ProgramGroup>(
        ProgramGroupWidgets{Edit11, Edit12, ComboBox2, PopupMenu1, PopupMenu2},
        ProgramGroupState{ToneList, ProgramReady, ProgramListLoads}, Folders.appDir, *handlers_,
        *MidiOut, CurrentChannel, windowServices_.showMessage);
}

namespace {
struct KeyLayout {
    int tag;
    int panel;
    bool black;
    int left;
};
const KeyLayout kKeys[] = {{1, 1, false, 176},   {3, 2, false, 208}, {5, 3, false, 240},
                           {6, 4, false, 272},   {8, 5, false, 304}, {10, 9, false, 336},
                           {12, 10, false, 368}, {2, 6, true, 192},  {4, 7, true, 224},
                           {7, 8, true, 288},    {9, 11, true, 320}, {11, 12, true, 352}};
constexpr int kKeyTop = 24;
} // namespace

void TForm1::BuildPreviewGroup(QGroupBox *group) {
    AddLabel(group, "Label10", QStringLiteral("Octave"), {24, 24});
    Edit10 = AddEdit(group, QStringLiteral("Edit10"), QStringLiteral("4"), {24, 40, 57, 20});
    auto *upDown = new UpDown(Edit10, -1, 8, 4, group);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    upDown->setGeometry(81, 40, 15, 20);
    AddLabel(group, "Label11", QStringLiteral("Velocity"), {24, 72});
    Edit5 =
        AddEdit(group, QStringLiteral("Edit5"), QString::number(midi::kDataMax), {24, 88, 129, 20});
    TrackBar5 = AddBar(group, QStringLiteral("TrackBar5"), {24, 104, 129, 17}, 0, midi::kDataMax,
                       midi::kDataMax, Edit5);
    parts_->Bind({nullptr, Edit5, TrackBar5}); // the velocity sends nothing of its own

    keyboard_ = std::make_unique<PreviewKeyboard>(Edit10, Edit5, *MidiOut, CurrentChannel);
    // White keys first, so the black ones lie above them.
    for (const KeyLayout &item : kKeys) {
        auto *key = new KeyPanel(item.black ? KeyPanel::kBlack : KeyPanel::kWhite, group);
        key->setObjectName(QStringLiteral("Panel%1").arg(item.panel));
        key->setGeometry(item.left, kKeyTop, item.black ? 25 : 33, item.black ? 65 : 113);
        key->raise();
        keyboard_->AddKey({key, item.tag});
    }
}

namespace {
// The switch as a check box, which says in the strip which way the song
// plays; it and the menu's item are one setting.
QCheckBox *HoldEditsBox(QAction *item, QWidget *parent) {
    auto *box = new QCheckBox(item->text(), parent);
    box->setObjectName(QStringLiteral("HoldEditsBox"));
    box->setToolTip(item->toolTip());
    box->setFocusPolicy(Qt::NoFocus);
    QObject::connect(box, &QCheckBox::toggled, item, &QAction::setChecked);
    QObject::connect(item, &QAction::toggled, box, &QCheckBox::setChecked);
    return box;
}
} // namespace

// A tool bar of its own at the bottom, so that the client area and every
// control in it keep their designed places. Its buttons are the File menu's
// items: one caption, one enabled state.
void TForm1::BuildTransportStrip() {
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TransportBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::BottomToolBarArea, bar);
    auto *strip = new QWidget(bar);
    strip->setObjectName(QStringLiteral("TransportStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 0, 4, 0);
    for (QAction *item : {items_.Rewind1, items_.Play1, items_.Stop1}) {
        auto *button = new QToolButton(strip);
        button->setDefaultAction(item);
        button->setFocusPolicy(Qt::NoFocus); // the controls' tab order stays as designed
        row->addWidget(button);
    }
    songPosition_ = new QLabel(strip);
    songPosition_->setObjectName(QStringLiteral("SongPosition"));
    songName_ = new QLabel(strip);
    songName_->setObjectName(QStringLiteral("SongName"));
    row->addWidget(songPosition_);
    row->addWidget(songName_, 1);
    row->addWidget(HoldEditsBox(items_.HoldEdits1, strip));
    bar->addWidget(strip);
}
