// The Qt peers: one widget per control, kept in step with the model, with the operator's input
// turned into the model's events (vcl/Input.h). Internal to the Qt backend.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "vcl/Backend.h"

namespace vcl::qt {

inline QString ToQString(const String& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline String FromQString(const QString& text) {
    return text.toStdU16String();
}

// The peer for the control; its widget is made a child of the parent's widget.
std::unique_ptr<Peer> CreatePeer(TControl& control);

// The control's widget, or null.
QWidget* WidgetOf(const TControl& control);

// Frames of the form's window as the window system draws them, once it is shown; else false.
bool MeasuredFrame(const TForm& form, TRect& frame);

}  // namespace vcl::qt
