/*
 * Turns the type and default-button bits of a message box's flags into answers. A table lookup
 * fills the answers in button order and returns their count, with unknown types treated as a plain
 * OK box. The other two functions start from that list to find the answer of the default button
 * and of closing the box.
 */
#include "vcl/Dialogs.h"

#include <iterator>

namespace vcl {

int MessageBoxButtons(unsigned flags, int (&answers)[3]) {
    struct Buttons {
        int count;
        int answers[3];
    };
    static constexpr Buttons kByType[] = {
        {1, {kIdOk, 0, 0}},
        {2, {kIdOk, kIdCancel, 0}},
        {3, {kIdAbort, kIdRetry, kIdIgnore}},
        {3, {kIdYes, kIdNo, kIdCancel}},
        {2, {kIdYes, kIdNo, 0}},
        {2, {kIdRetry, kIdCancel, 0}},
    };
    const unsigned type = flags & kMbTypeMask;
    const Buttons& buttons = kByType[type < std::size(kByType) ? type : 0];
    for (int i = 0; i < 3; ++i) answers[i] = buttons.answers[i];
    return buttons.count;
}

int MessageBoxDefaultAnswer(unsigned flags) {
    int answers[3];
    const int count = MessageBoxButtons(flags, answers);
    // An index past the last button falls back to the first: index 2 on a Yes/No box gives Yes.
    const int index = static_cast<int>((flags & kMbDefMask) >> 8);
    return answers[index < count ? index : 0];
}

int MessageBoxCloseAnswer(unsigned flags) {
    int answers[3];
    const int count = MessageBoxButtons(flags, answers);
    for (int i = 0; i < count; ++i) {
        if (answers[i] == kIdCancel) return kIdCancel;
    }
    // Without a cancel button only a lone OK box has a close answer; a Yes/No box yields 0.
    return count == 1 ? kIdOk : 0;
}

}  // namespace vcl
