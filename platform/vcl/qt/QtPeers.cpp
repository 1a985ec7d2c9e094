/*
 * Turns the model's controls into Qt widgets and keeps the two in step in both directions.
 * CreatePeer picks a peer class by the control's dynamic type, makes the widget and pushes the
 * control's state into it; afterwards a Change from the model copies just the part it names. The
 * other way, Qt signals and filtered events go to the input functions or through
 * Application->Dispatch, which alter the model. The updating_ flag keeps the directions apart:
 * while a peer writes to its widget, handlers that test the flag drop the signals this raises. A
 * new widget goes inside its parent's widget if there is one, and otherwise starts without a host
 * until Change::Parent.
 */
#include "qt/QtPeers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QWindowStateChangeEvent>
#include <functional>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/StdCtrls.h"

namespace vcl::qt {
namespace {

// Dynamic property in which a widget carries the address of its control. It is stored as void*
// made from a TControl*, so a reader must cast it back to TControl* and not to a derived class.
constexpr const char* kControlProperty = "vclControl";

// The model's colour has red in the lowest byte, the reverse of the usual RRGGBB notation:
// 0xFF8000 gives red 0, green 128 and blue 255.
QColor ToQColor(TColor color) {
    const uint32_t bgr = ColorToRGB(color);
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Puts a newline between lines and none after the last: "a" and "b" give "a\nb". An empty list and
// a list of one empty line both give an empty text.
QString JoinLines(const TStrings& lines) {
    QStringList list;
    for (const String& line : lines.Items()) list << ToQString(line);
    return list.join(u'\n');
}

// Forwards a widget's events to a function; answering true eats the event.
class EventHook : public QObject {
  public:
    explicit EventHook(std::function<bool(QObject*, QEvent*)> hook) : hook_(std::move(hook)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return hook_(watched, event); }

  private:
    std::function<bool(QObject*, QEvent*)> hook_;
};

// What every peer does: geometry, visibility, enabled state, colours, font, focus, parent,
// and the mouse moving over the widget.
class WidgetPeer : public Peer {
  public:
    // Takes ownership of the widget. The state is not shown here, because virtual calls from this
    // constructor would not reach the derived peer; CreatePeer calls ShowAll once the object is
    // complete. Without mouse tracking Qt would send move events only while a button is held.
    WidgetPeer(TControl& control, QWidget* widget) : control_(control), widget_(widget) {
        widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
        hook_ = std::make_unique<EventHook>(
            [this](QObject* watched, QEvent* event) { return OnEvent(watched, event); });
        widget_->installEventFilter(hook_.get());
        widget_->setMouseTracking(true);
    }
    // The pointer is already null if Qt deleted the widget along with its parent widget, and then
    // nothing is left to do. The filter comes off first, so that events sent during the deletion
    // do not reach OnEvent when the derived part of the peer is gone.
    ~WidgetPeer() override {
        if (widget_) {
            widget_->removeEventFilter(hook_.get());
            delete widget_.data();
        }
    }

    // Copies one aspect of the model to the widget. The index matters only to ShowKind, where it
    // names a row or column.
    void Changed(Change what, int index) override {
        // Held for the whole switch, since Qt emits signals such as textChanged from within the
        // setter; without it they would come back to the model as the user's input.
        const Updating guard(updating_);
        switch (what) {
            case Change::Bounds:
                ShowBounds();
                break;
            case Change::Visible:
                ShowVisible();
                break;
            case Change::Enabled:
                widget_->setEnabled(control_.Enabled());
                break;
            case Change::Color:
            case Change::Font:
                ShowLook();
                break;
            case Change::Focus:
                ShowFocus();
                break;
            case Change::Parent:
                Reparent();
                break;
            case Change::Caption:
                ShowCaption();
                break;
            default:
                ShowKind(what, index);
                break;
        }
    }

    // Shows the whole state of the control (once the widget is made).
    void ShowAll() {
        // The order matters. Columns come before rows, since a row fills cells only for columns
        // that exist; items come before the index, since a combo box cannot select an entry it
        // lacks; visibility comes last, so that the widget does not appear half filled. The index
        // -1 asks for everything.
        const Updating guard(updating_);
        ShowLook();
        ShowCaption();
        ShowKind(Change::Style, -1);
        ShowKind(Change::Items, -1);
        ShowKind(Change::Columns, -1);
        ShowKind(Change::Rows, -1);
        ShowKind(Change::Index, -1);
        ShowKind(Change::Selection, -1);
        widget_->setEnabled(control_.Enabled());
        ShowBounds();
        ShowVisible();
    }

    QWidget* Widget() const { return widget_; }

  protected:
    // Raises a flag for a scope and then puts back the earlier value instead of false, so guards
    // can nest: an inner guard inside Changed finds true, restores true, and the outer one still
    // holds.
    struct Updating {
        explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
        ~Updating() { flag_ = was_; }
        bool& flag_;
        bool was_;
    };

    virtual void ShowBounds() {
        widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    }
    virtual void ShowVisible() { widget_->setVisible(control_.Visible()); }
    virtual void ShowFocus() { widget_->setFocus(Qt::OtherFocusReason); }
    virtual void ShowCaption() {}
    // Receives the changes that Changed has no case of its own for. An index of -1 means the whole
    // content, otherwise a single row or column.
    virtual void ShowKind(Change, int) {}
    // Which palette role the control's colour paints: the background of boxes that hold text,
    // or the face of the others.
    virtual QPalette::ColorRole ColorRole() const { return QPalette::Window; }
    // When false, a plain child widget leaves its background unpainted and the parent shows
    // through, whatever the control's colour. Forms and panels answer true.
    virtual bool FillsBackground() const { return false; }

    virtual void ShowLook() {
        const TFont& font = control_.Font();
        QFont qfont(ToQString(font.Name));
        // Qt accepts only positive point sizes, so a zero or negative size falls back to 8.
        qfont.setPointSize(font.Size > 0 ? font.Size : 8);
        widget_->setFont(qfont);
        // Starts from the widget's present palette so that the other roles keep their colours. The
        // font colour goes into three roles because widgets differ in the one they read: labels
        // use WindowText, text boxes Text and buttons ButtonText.
        QPalette palette = widget_->palette();
        palette.setColor(ColorRole(), ToQColor(control_.Color()));
        palette.setColor(QPalette::WindowText, ToQColor(font.Color));
        palette.setColor(QPalette::Text, ToQColor(font.Color));
        palette.setColor(QPalette::ButtonText, ToQColor(font.Color));
        widget_->setPalette(palette);
        widget_->setAutoFillBackground(FillsBackground());
    }

    void Reparent() {
        TControl* parent = control_.Parent();
        QWidget* host = parent == nullptr ? nullptr : WidgetOf(*parent);
        // Qt hides a widget when its parent changes and moves it to the new parent's origin, so
        // bounds and visibility must be applied again afterwards. With a null host the widget
        // becomes a window of its own.
        widget_->setParent(host);
        ShowBounds();
        ShowVisible();
    }

    // Mouse movement, for every kind; kinds add their own events.
    virtual bool OnEvent(QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            input::MouseMove(control_, at.x(), at.y());
        } else if (event->type() == QEvent::Leave) {
            input::MouseLeave(control_);
        }
        return false;
    }

    // For widgets whose mouse events arrive at a child (the list's viewport).
    void HookChild(QWidget* child) {
        child->installEventFilter(hook_.get());
        child->setMouseTracking(true);
    }

    TControl& control_;
    QPointer<QWidget> widget_;
    bool updating_ = false;  // the widget is being set from the model: its signals are ours

  private:
    std::unique_ptr<EventHook> hook_;
};

// Gives the widget that a new one is made in, or null when the control has no parent or the parent
// has no widget yet. It is a free function because the constructors call it while their base class
// is still to be built.
QWidget* HostFor(const TControl& control) {
    const TControl* parent = control.Parent();
    return parent == nullptr ? nullptr : WidgetOf(*parent);
}

// A form: a top-level window whose client area is the widget itself.
class FormPeer : public WidgetPeer {
  public:
    explicit FormPeer(TForm& form) : WidgetPeer(form, new QWidget(nullptr)), form_(form) {}

    // Fills the rectangle with the thickness of the four borders, not with a place: an outer left
    // of 100 and an inner left of 104 give Left 4. QRect's right and bottom lie one pixel inside
    // the edge, but on both rectangles, so this cancels out. For a hidden window it answers false
    // and leaves the argument untouched.
    bool Frame(TRect& frame) const {
        if (!widget_ || !widget_->isVisible()) return false;
        const QRect outer = widget_->frameGeometry();
        const QRect inner = widget_->geometry();
        frame = TRect{inner.left() - outer.left(), inner.top() - outer.top(),
                      outer.right() - inner.right(), outer.bottom() - inner.bottom()};
        return true;
    }

  protected:
    bool FillsBackground() const override { return true; }

    // The size is that of the client area but the position is that of the frame, which is how Qt's
    // resize and move treat a window. The base's setGeometry would place the client area at the
    // position instead.
    void ShowBounds() override {
        const QSize client(form_.ClientWidth(), form_.ClientHeight());
        if (Fixed()) {
            widget_->setFixedSize(client);
        } else {
            // Lifts the limits that setFixedSize may have left from an earlier border style;
            // otherwise resize would be held to the old size.
            widget_->setMinimumSize(0, 0);
            widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            widget_->resize(client);
        }
        widget_->move(form_.Left(), form_.Top());
    }

    void ShowVisible() override {
        if (form_.Visible()) {
            ShowWindowState();
            return;
        }
        widget_->hide();
        // Takes away only the minimised bit and keeps others such as maximised, so that the hidden
        // window no longer reports itself as minimised.
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    }

    void ShowCaption() override { widget_->setWindowTitle(ToQString(form_.Caption())); }

    // The form to the front (BringToFront).
    void ShowFocus() override {
        // Raising changes only the stacking order; activating asks for the keyboard focus as well.
        widget_->raise();
        widget_->activateWindow();
    }

    void ShowKind(Change what, int) override {
        switch (what) {
            case Change::Style:
                ShowFlags();
                break;
            case Change::WindowState:
                // The functions that set the state also show the window, so a hidden form's state
                // waits until ShowVisible applies it.
                if (form_.Visible()) ShowWindowState();
                break;
            case Change::Icon:
                ShowIcon();
                break;
            case Change::TabOrder:
                ShowTabOrder();
                break;
            default:
                break;
        }
    }

    bool OnEvent(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Close:
                // The window does not close by itself: the model is told of the button and
                // decides, and a resulting change of visibility comes back through ShowVisible.
                // Answering true keeps Qt from its own handling of the event.
                event->ignore();
                input::CloseButton(form_);
                return true;
            case QEvent::WindowStateChange:
                if (!updating_) OperatorChangedState();
                return false;
            case QEvent::Move:
                if (!updating_ && widget_->isVisible()) {
                    // Reports the frame's corner, the same point that ShowBounds passes to move,
                    // so that a position reported here and shown again does not shift the window
                    // by the border's thickness.
                    const QRect outer = widget_->frameGeometry();
                    input::Moved(form_, outer.left(), outer.top());
                }
                return false;
            case QEvent::Show:
                // The chain is built again at each show, to take in controls whose widgets were
                // made since the last time.
                ShowTabOrder();
                return false;
            default:
                return WidgetPeer::OnEvent(watched, event);
        }
    }

  private:
    // Anything but bsSizeable counts as fixed, including bsNone and bsToolWindow.
    bool Fixed() const {
        const auto style = form_.BorderStyle();
        return style != TFormBorderStyle::bsSizeable;
    }

    void ShowFlags() {
        // CustomizeWindowHint turns off Qt's default title bar buttons, so only the hints added
        // below appear. A fixed form gets no maximise button even if its border icons ask for one,
        // and bsNone replaces the whole set gathered so far.
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const TBorderIcons icons = form_.BorderIcons();
        if ((icons & biSystemMenu) != 0)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if ((icons & biMinimize) != 0) flags |= Qt::WindowMinimizeButtonHint;
        if ((icons & biMaximize) != 0 && !Fixed()) flags |= Qt::WindowMaximizeButtonHint;
        if (form_.BorderStyle() == TFormBorderStyle::bsNone)
            flags = Qt::Window | Qt::FramelessWindowHint;
        if (form_.BorderStyle() == TFormBorderStyle::bsToolWindow) flags |= Qt::Tool;
        // Changing the flags hides the window, so its visibility is noted before and restored
        // after.
        const bool visible = widget_->isVisible();
        widget_->setWindowFlags(flags);
        if (visible) widget_->show();
    }

    void ShowWindowState() {
        switch (form_.WindowState()) {
            case TWindowState::wsMinimized:
                widget_->showMinimized();
                break;
            case TWindowState::wsMaximized:
                widget_->showMaximized();
                break;
            default:
                widget_->showNormal();
                break;
        }
    }

    void ShowIcon() {
        QPixmap pixmap;
        const auto& bytes = form_.Icon.Bytes();
        // Empty or undecodable bytes leave the pixmap null, which takes the window's own icon
        // away.
        if (!bytes.empty()) {
            pixmap.loadFromData(bytes.data(), static_cast<uint>(bytes.size()), "ICO");
        }
        widget_->setWindowIcon(QIcon(pixmap));
    }

    // Qt's tab chain in the model's order: depth first through the tab lists.
    void ShowTabOrder() {
        std::vector<QWidget*> chain;
        std::function<void(const TControl&)> walk = [&](const TControl& parent) {
            // A control that is not a tab stop is left out, but its children are still visited.
            // With A, a panel holding B and C, and then D, where the panel is no stop, the chain
            // is A, B, C, D.
            for (const TControl* control : parent.TabList()) {
                QWidget* widget = WidgetOf(*control);
                if (widget != nullptr && control->TabStop()) chain.push_back(widget);
                walk(*control);
            }
        };
        walk(form_);
        // Each call places the second widget right behind the first, so the pairs must be linked
        // from front to back. With fewer than two widgets there is nothing to link.
        for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    }

    // Called only for state changes the peer did not make itself. It compares the window with the
    // model and reports a difference, so a window whose form already has the matching state causes
    // no second report.
    void OperatorChangedState() {
        const bool minimised = widget_->isMinimized();
        if (minimised && form_.WindowState() != TWindowState::wsMinimized) {
            input::Minimize(form_);
            // Showing the window again raises another state change; the guard keeps that from
            // being taken for the user's.
            const Updating guard(updating_);
            if (form_.Visible() && form_.WindowState() != TWindowState::wsMinimized)
                ShowWindowState();  // the form refused to be minimised
            return;
        }
        if (!minimised && form_.WindowState() == TWindowState::wsMinimized) {
            input::Message(form_, kWmSysCommand, kScRestore, 0);
        }
    }

    TForm& form_;
};

class LabelPeer : public WidgetPeer {
  public:
    explicit LabelPeer(TLabel& label)
        : WidgetPeer(label, new QLabel(HostFor(label))), label_(label) {}

  protected:
    QLabel& Label() const { return static_cast<QLabel&>(*widget_); }
    void ShowCaption() override {
        Label().setText(ToQString(label_.Caption()));
        if (label_.AutoSize()) Label().adjustSize();
    }
    void ShowKind(Change what, int) override {
        if (what != Change::Style) return;
        Label().setWordWrap(label_.WordWrap());
        Label().setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    void ShowBounds() override {
        WidgetPeer::ShowBounds();
        // For an automatically sized label only the position in the bounds lasts: the size just
        // set is replaced by the one the text needs.
        if (label_.AutoSize()) Label().adjustSize();
    }
    // A new font changes the size an automatically sized label needs.
    void ShowLook() override {
        WidgetPeer::ShowLook();
        if (label_.AutoSize()) Label().adjustSize();
    }
    bool OnEvent(QObject* watched, QEvent* event) override {
        // QLabel has no signal for a click, so the release of the left button stands for one.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            input::Click(label_);
        }
        return WidgetPeer::OnEvent(watched, event);
    }

  private:
    TLabel& label_;
};

class ButtonPeer : public WidgetPeer {
  public:
    explicit ButtonPeer(TButton& button) : WidgetPeer(button, new QPushButton(HostFor(button))) {
        // Qt emits this for the mouse and the keyboard alike, so both reach the model by the same
        // way. The connection ends with the widget.
        QObject::connect(&Button(), &QPushButton::clicked, [&button, this] {
            if (!updating_) input::Click(button);
        });
    }

  protected:
    QPushButton& Button() const { return static_cast<QPushButton&>(*widget_); }
    void ShowCaption() override { Button().setText(ToQString(control_.Caption())); }
};

class EditPeer : public WidgetPeer {
  public:
    explicit EditPeer(TEdit& edit) : WidgetPeer(edit, new QLineEdit(HostFor(edit))), edit_(edit) {
        // This signal comes for setText as well as for typing, so the flag is what separates the
        // model's own text from the user's.
        QObject::connect(&Line(), &QLineEdit::textChanged, [this](const QString& text) {
            if (!updating_) input::EditText(edit_, FromQString(text));
        });
    }

  protected:
    QLineEdit& Line() const { return static_cast<QLineEdit&>(*widget_); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void ShowCaption() override {
        // Setting a text moves the cursor to the end. When the model echoes back what was just
        // typed the texts are equal, and skipping the call leaves the cursor where the user is
        // typing.
        if (Line().text() != ToQString(edit_.Text())) Line().setText(ToQString(edit_.Text()));
    }
    void ShowKind(Change what, int) override {
        if (what != Change::Style) return;
        Line().setReadOnly(edit_.ReadOnly());
        // A length of 0 or less means no limit of the model's own; 32767 is Qt's default for a
        // line edit.
        Line().setMaxLength(edit_.MaxLength() > 0 ? edit_.MaxLength() : 32767);
    }
    // Typed characters pass the model's key filter first.
    bool OnEvent(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return WidgetPeer::OnEvent(watched, event);
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        // Stays 0 for keys that carry no printable character, such as the arrows or Ctrl with a
        // letter; these go straight to Qt without passing the filter. Backspace becomes 8 and
        // Enter 13, on the main block or the keypad.
        char16_t key = 0;
        if (keyEvent->key() == Qt::Key_Backspace) {
            key = 8;
        } else if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) {
            key = 13;
        } else if (!keyEvent->text().isEmpty() && keyEvent->text()[0].unicode() >= 0x20 &&
                   keyEvent->text()[0].unicode() != 0x7F) {
            key = keyEvent->text()[0].unicode();
        }
        if (key == 0) return false;
        const char16_t left = input::FilterKey(edit_, key);
        // An unchanged key is left to Qt, which then handles it in full. Otherwise the typed key
        // is eaten and its replacement carried out here: if the filter turns 'a' into 'A', 'A' is
        // inserted; if it answers 0, nothing happens.
        if (left == key) return false;
        // Qt's read-only mode stops the user but not these calls, so it has to be tested here. The
        // change they make raises textChanged, which carries the new text to the model.
        if (left == 8 && !edit_.ReadOnly()) Line().backspace();
        if (left >= 0x20 && left != 0x7F && !edit_.ReadOnly()) Line().insert(QString(QChar(left)));
        return true;
    }

  private:
    TEdit& edit_;
};

// A check box that takes a click anywhere on its rectangle, as the platform's does (Qt's takes
// it only on the mark and the caption).
class WholeCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    bool hitButton(const QPoint& at) const override { return rect().contains(at); }
};

class CheckBoxPeer : public WidgetPeer {
  public:
    explicit CheckBoxPeer(TCheckBox& box)
        : WidgetPeer(box, new WholeCheckBox(HostFor(box))), box_(box) {
        // Qt emits clicked only for the user's action, not for setChecked, and passes the state
        // after the click.
        QObject::connect(&Box(), &QCheckBox::clicked, [this](bool checked) {
            if (!updating_) input::CheckBoxClicked(box_, checked);
        });
    }

  protected:
    QCheckBox& Box() const { return static_cast<QCheckBox&>(*widget_); }
    void ShowCaption() override { Box().setText(ToQString(box_.Caption())); }
    void ShowKind(Change what, int) override {
        // The checked state of check boxes and radio buttons arrives as Change::Index.
        if (what == Change::Index) Box().setChecked(box_.Checked());
    }

  private:
    TCheckBox& box_;
};

class RadioButtonPeer : public WidgetPeer {
  public:
    explicit RadioButtonPeer(TRadioButton& button)
        : WidgetPeer(button, new QRadioButton(HostFor(button))), button_(button) {
        QObject::connect(&Button(), &QRadioButton::clicked, [this] {
            if (!updating_) input::Click(button_);
        });
    }

  protected:
    QRadioButton& Button() const { return static_cast<QRadioButton&>(*widget_); }
    void ShowCaption() override { Button().setText(ToQString(button_.Caption())); }
    void ShowKind(Change what, int) override {
        if (what == Change::Index) Button().setChecked(button_.Checked());
    }

  private:
    TRadioButton& button_;
};

class GroupBoxPeer : public WidgetPeer {
  public:
    // Takes a plain TControl and not a TGroupBox, because RadioGroupPeer builds on this class with
    // its own control type.
    explicit GroupBoxPeer(TControl& box) : WidgetPeer(box, new QGroupBox(HostFor(box))) {}

  protected:
    QGroupBox& Box() const { return static_cast<QGroupBox&>(*widget_); }
    void ShowCaption() override { Box().setTitle(ToQString(control_.Caption())); }
};

// A group box with one radio button per item, in columns (filled column by column).
class RadioGroupPeer : public GroupBoxPeer {
  public:
    explicit RadioGroupPeer(TRadioGroup& group) : GroupBoxPeer(group), group_(group) {
        // Tight margins (the box adds its title), so that one row of items fits 41 pixels.
        auto* grid = new QGridLayout(widget_);
        grid->setContentsMargins(8, 0, 8, 0);
        grid->setVerticalSpacing(0);
    }

  protected:
    void ShowKind(Change what, int) override {
        // The number of columns is read in Rebuild, so a change of style lays the buttons out anew
        // as well.
        if (what == Change::Items || what == Change::Style) Rebuild();
        if (what == Change::Index) ShowIndex();
    }

  private:
    void Rebuild() {
        for (QRadioButton* button : buttons_) delete button;
        buttons_.clear();
        auto* grid = static_cast<QGridLayout*>(widget_->layout());
        const int count = group_.Items.Count();
        // At least one column, since the next line divides by this number.
        const int columns = std::max(group_.Columns(), 1);
        // Rounds up, so that the last column may be shorter: 5 items in 2 columns give (5 + 2 - 1)
        // / 2 = 3 rows.
        const int rows = std::max((count + columns - 1) / columns, 1);
        for (int i = 0; i < count; ++i) {
            auto* button = new QRadioButton(ToQString(group_.Items[i]), widget_);
            // With Qt's own exclusion the last checked button could not be switched off, and an
            // ItemIndex of -1 could not be shown. ShowIndex keeps the buttons exclusive instead.
            button->setAutoExclusive(false);
            QObject::connect(button, &QRadioButton::clicked, [this, i] {
                if (updating_) return;
                input::ClickItem(group_, i);
                const Updating guard(updating_);
                // Qt has already toggled the clicked button, and without exclusion a second click
                // would switch it off. Setting them all from the model's index turns the previous
                // one off and keeps the chosen one on.
                ShowIndex();
            });
            // Row is the remainder and column the quotient: with 3 rows, item 4 lands in row 1 of
            // column 1.
            grid->addWidget(button, i % rows, i / rows);
            buttons_.push_back(button);
        }
        ShowIndex();
    }

    // An index of -1 matches no button and so clears them all.
    void ShowIndex() {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setChecked(static_cast<int>(i) == group_.ItemIndex());
        }
    }

    TRadioGroup& group_;
    std::vector<QRadioButton*> buttons_;
};

class PanelPeer : public WidgetPeer {
  public:
    explicit PanelPeer(TPanel& panel)
        : WidgetPeer(panel, new QFrame(HostFor(panel))), panel_(panel) {}

  protected:
    bool FillsBackground() const override { return true; }
    void ShowKind(Change what, int) override {
        if (what != Change::Style) return;
        auto& frame = static_cast<QFrame&>(*widget_);
        switch (panel_.BevelOuter()) {
            case TBevelCut::bvNone:
                frame.setFrameStyle(QFrame::NoFrame);
                break;
            case TBevelCut::bvLowered:
                frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                break;
            case TBevelCut::bvRaised:
                frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
                break;
        }
    }

  private:
    TPanel& panel_;
};

class MemoPeer : public WidgetPeer {
  public:
    explicit MemoPeer(TMemo& memo)
        : WidgetPeer(memo, new QPlainTextEdit(HostFor(memo))), memo_(memo) {
        QObject::connect(&Text(), &QPlainTextEdit::textChanged, [this] {
            if (updating_) return;
            // Assigning the lines makes the model report Change::Items back. While this flag is up
            // ShowKind does not write the text again, which would reset the cursor and the undo
            // history in the middle of typing.
            const Updating guard(fromNative_);
            Application->Dispatch([this] {
                std::vector<String> lines;
                // The reverse of JoinLines, with empty parts kept: "a\n" gives "a" and an empty
                // line, and an empty text gives one empty line.
                for (const QString& line : Text().toPlainText().split(u'\n'))
                    lines.push_back(FromQString(line));
                memo_.Lines.Assign(lines);
            });
        });
    }

  protected:
    QPlainTextEdit& Text() const { return static_cast<QPlainTextEdit&>(*widget_); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void ShowKind(Change what, int) override {
        if (what == Change::Items && !fromNative_) Text().setPlainText(JoinLines(memo_.Lines));
        if (what != Change::Style) return;
        Text().setReadOnly(memo_.ReadOnly());
        Text().setLineWrapMode(memo_.WordWrap() ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
        const auto scroll = memo_.ScrollBars();
        const bool vertical = scroll == TScrollStyle::ssVertical || scroll == TScrollStyle::ssBoth;
        const bool horizontal =
            scroll == TScrollStyle::ssHorizontal || scroll == TScrollStyle::ssBoth;
        // The bars are either always there or never there, as the model says, and do not come and
        // go with the length of the text.
        Text().setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
        Text().setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    }

  private:
    TMemo& memo_;
    // True while the user's edit is on its way to the model. It is separate from updating_, which
    // marks the opposite direction.
    bool fromNative_ = false;
};

// A list view in report style: a table with one row per item, the caption and its check box in
// column 0, the sub-items after it.
class ListViewPeer : public WidgetPeer {
  public:
    explicit ListViewPeer(TListView& list)
        : WidgetPeer(list, new QTableWidget(HostFor(list))), list_(list) {
        QTableWidget& table = Table();
        table.verticalHeader()->hide();
        // Allows very narrow and zero-width columns; with Qt's default minimum they would come out
        // wider than the model asks.
        table.horizontalHeader()->setMinimumSectionSize(0);
        table.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        table.horizontalHeader()->setHighlightSections(false);
        table.setSelectionMode(QAbstractItemView::SingleSelection);
        table.setEditTriggers(QAbstractItemView::NoEditTriggers);
        table.setWordWrap(false);
        // A table's mouse moves over the cells arrive at its viewport and not at the table itself.
        HookChild(table.viewport());
        QObject::connect(&table, &QTableWidget::cellClicked, [this](int row, int) {
            if (!updating_) input::ClickRow(list_, row, false);
        });
        QObject::connect(&table, &QTableWidget::itemChanged, [this](QTableWidgetItem* item) {
            // The signal comes for changes of text and flags as well as of the check mark, so only
            // column 0 of a list with check boxes counts.
            if (updating_ || item->column() != 0 || !list_.Checkboxes()) return;
            input::CheckRow(list_, item->row(), item->checkState() == Qt::Checked);
        });
        QObject::connect(&table, &QTableWidget::itemSelectionChanged, [this] {
            if (updating_) return;
            const auto ranges = Table().selectedRanges();
            // Only one selection is possible at a time, so the first range is enough; no range
            // means that nothing is selected, which the model writes as -1.
            const int row = ranges.isEmpty() ? -1 : ranges.first().topRow();
            Application->Dispatch([this, row] { list_.SetItemIndex(row); });
        });
        QObject::connect(table.horizontalHeader(), &QHeaderView::sectionResized,
                         [this](int column, int, int width) {
                             if (!updating_) input::ResizeColumn(list_, column, width);
                         });
    }

  protected:
    QTableWidget& Table() const { return static_cast<QTableWidget&>(*widget_); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }

    void ShowKind(Change what, int index) override {
        switch (what) {
            case Change::Style:
                Table().setShowGrid(list_.GridLines());
                Table().setSelectionBehavior(list_.RowSelect() ? QAbstractItemView::SelectRows
                                                               : QAbstractItemView::SelectItems);
                // The rows depend on the style too, as their first cells carry the check boxes.
                ShowRows(-1);
                break;
            case Change::Columns:
                ShowColumns(index);
                break;
            case Change::Rows:
                ShowRows(index);
                break;
            case Change::Selection:
                ShowSelection();
                break;
            default:
                break;
        }
    }

    bool OnEvent(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && watched == Table().viewport()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Converts from the viewport to the whole table, header included: below a header 24
            // pixels high and without a frame, (10, 5) becomes (10, 29).
            const QPoint at = Table().viewport()->mapTo(widget_, mouse->position().toPoint());
            input::MouseMove(list_, at.x(), at.y());
            return false;
        }
        return WidgetPeer::OnEvent(watched, event);
    }

  private:
    void ShowColumns(int index) {
        QTableWidget& table = Table();
        // A negative index, or one the table does not have yet, sets up all columns afresh, and
        // the rows with them, because new columns have no cells. Otherwise only that column's
        // header and width are renewed.
        if (index < 0 || index >= table.columnCount()) {
            table.setColumnCount(list_.ColumnCount());
            for (int c = 0; c < list_.ColumnCount(); ++c) ShowColumn(c);
            ShowRows(-1);
            return;
        }
        ShowColumn(index);
    }

    void ShowColumn(int c) {
        const TListColumn* column = list_.Column(c);
        auto* header = new QTableWidgetItem(ToQString(column->Caption()));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The table takes ownership of the header item and deletes the one it replaces.
        Table().setHorizontalHeaderItem(c, header);
        Table().setColumnWidth(c, column->Width());
    }

    void ShowRows(int index) {
        QTableWidget& table = Table();
        if (index < 0) {
            // Going through zero rows discards the old cells. ShowRow sets a check state but does
            // not remove one, so without this a box would remain in the first cells after
            // Checkboxes is turned off. The selection goes with the rows and is shown again at the
            // end.
            table.setRowCount(0);
            table.setRowCount(list_.ItemCount());
            for (int r = 0; r < list_.ItemCount(); ++r) ShowRow(r);
            ShowSelection();
            return;
        }
        const int before = table.rowCount();
        // An index past the present rows means that rows were added. Only the new ones are filled:
        // with 3 rows shown and 5 items in the model, rows 3 and 4.
        if (index >= before) {
            table.setRowCount(list_.ItemCount());
            for (int r = before; r < list_.ItemCount(); ++r) ShowRow(r);
            return;
        }
        ShowRow(index);
    }

    void ShowRow(int r) {
        const TListItem* item = list_.Item(r);
        if (item == nullptr) return;
        QTableWidget& table = Table();
        for (int c = 0; c < table.columnCount(); ++c) {
            // Column 0 is the caption, so the sub-items are shifted by one: column 2 shows
            // SubItems[1].
            const String& text = c == 0 ? item->Caption() : item->SubItems[c - 1];
            QTableWidgetItem* cell = table.item(r, c);
            // Cells are made on first use and then reused; setItem hands them to the table, which
            // deletes them with their row.
            if (cell == nullptr) {
                cell = new QTableWidgetItem();
                table.setItem(r, c, cell);
            }
            cell->setText(ToQString(text));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == 0 && list_.Checkboxes()) {
                flags |= Qt::ItemIsUserCheckable;
                cell->setCheckState(item->Checked() ? Qt::Checked : Qt::Unchecked);
            }
            cell->setFlags(flags);
        }
    }

    void ShowSelection() {
        const int selected = list_.ItemIndex();
        if (selected < 0) {
            Table().clearSelection();
            return;
        }
        Table().selectRow(selected);
    }

    TListView& list_;
};

class ComboBoxPeer : public WidgetPeer {
  public:
    explicit ComboBoxPeer(TComboBox& box)
        : WidgetPeer(box, new QComboBox(HostFor(box))), box_(box) {
        // Comes only when the user picks an entry, not from setCurrentIndex, and also when the
        // same entry is picked again.
        QObject::connect(&Combo(), &QComboBox::activated, [this](int index) {
            if (updating_) return;
            Application->Dispatch([this, index] {
                // The index is set before the click, so that whatever Click runs finds the new
                // choice.
                box_.SetItemIndex(index);
                box_.Click();
            });
        });
    }

  protected:
    QComboBox& Combo() const { return static_cast<QComboBox&>(*widget_); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void ShowKind(Change what, int) override {
        if (what == Change::Items) {
            Combo().clear();
            for (const String& item : box_.Items.Items()) Combo().addItem(ToQString(item));
        }
        // Refilling needs this as well, because Qt drops the index on clear and selects the first
        // entry added to an empty box. An index of -1 shows no choice.
        if (what == Change::Items || what == Change::Index)
            Combo().setCurrentIndex(box_.ItemIndex());
    }

  private:
    TComboBox& box_;
};

class RichEditPeer : public WidgetPeer {
  public:
    explicit RichEditPeer(TRichEdit& edit)
        : WidgetPeer(edit, new QTextEdit(HostFor(edit))), edit_(edit) {}

  protected:
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    void ShowKind(Change what, int) override {
        // Set as plain text, so lines that contain markup appear literally.
        if (what == Change::Items)
            static_cast<QTextEdit&>(*widget_).setPlainText(JoinLines(edit_.Lines));
    }

  private:
    TRichEdit& edit_;
};

// The first matching test wins, so a class derived from another one in this list has to be tested
// before it. Controls that match nothing get a bare widget with the base peer, which still has
// geometry, colours, font and mouse movement.
std::unique_ptr<WidgetPeer> MakePeer(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(&control)) return std::make_unique<FormPeer>(*form);
    if (auto* label = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelPeer>(*label);
    if (auto* button = dynamic_cast<TButton*>(&control))
        return std::make_unique<ButtonPeer>(*button);
    if (auto* edit = dynamic_cast<TEdit*>(&control)) return std::make_unique<EditPeer>(*edit);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckBoxPeer>(*box);
    if (auto* radio = dynamic_cast<TRadioButton*>(&control))
        return std::make_unique<RadioButtonPeer>(*radio);
    if (auto* group = dynamic_cast<TRadioGroup*>(&control))
        return std::make_unique<RadioGroupPeer>(*group);
    if (auto* box = dynamic_cast<TGroupBox*>(&control)) return std::make_unique<GroupBoxPeer>(*box);
    if (auto* panel = dynamic_cast<TPanel*>(&control)) return std::make_unique<PanelPeer>(*panel);
    if (auto* memo = dynamic_cast<TMemo*>(&control)) return std::make_unique<MemoPeer>(*memo);
    if (auto* list = dynamic_cast<TListView*>(&control))
        return std::make_unique<ListViewPeer>(*list);
    if (auto* combo = dynamic_cast<TComboBox*>(&control))
        return std::make_unique<ComboBoxPeer>(*combo);
    if (auto* rich = dynamic_cast<TRichEdit*>(&control))
        return std::make_unique<RichEditPeer>(*rich);
    if (dynamic_cast<TPageControl*>(&control) != nullptr)
        return std::make_unique<WidgetPeer>(control, new QTabWidget(HostFor(control)));
    return std::make_unique<WidgetPeer>(control, new QWidget(HostFor(control)));
}

}  // namespace

// The state is shown only after construction, when virtual calls reach the derived peer. The
// caller owns the result and through it the widget.
std::unique_ptr<Peer> CreatePeer(TControl& control) {
    auto peer = MakePeer(control);
    peer->ShowAll();
    return peer;
}

// Null when the control has no peer, when its peer is of another kind, or when Qt has already
// deleted the widget; callers have to allow for that.
QWidget* WidgetOf(const TControl& control) {
    const auto* peer = dynamic_cast<const WidgetPeer*>(control.GetPeer());
    return peer == nullptr ? nullptr : peer->Widget();
}

// False, with the frame left as it was, when the form has no peer of this kind or its window is
// not visible.
bool MeasuredFrame(const TForm& form, TRect& frame) {
    const auto* peer = dynamic_cast<const FormPeer*>(form.GetPeer());
    return peer != nullptr && peer->Frame(frame);
}

}  // namespace vcl::qt
