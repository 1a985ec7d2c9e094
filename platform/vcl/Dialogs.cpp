#include "vcl/Dialogs.h"

#include <iterator>

namespace vcl {

int MessageBoxButtons(unsigned flags, int (&answers)[3]) {
    struct Buttons {
        int count;
        int answers[3];
    };
    static constexpr Buttons kByType[] = {
        {1, {IDOK, 0, 0}},
        {2, {IDOK, IDCANCEL, 0}},
        {3, {IDABORT, IDRETRY, IDIGNORE}},
        {3, {IDYES, IDNO, IDCANCEL}},
        {2, {IDYES, IDNO, 0}},
        {2, {IDRETRY, IDCANCEL, 0}},
    };
    const unsigned type = flags & MB_TYPEMASK;
    const Buttons& buttons = kByType[type < std::size(kByType) ? type : 0];
    for (int i = 0; i < 3; ++i) answers[i] = buttons.answers[i];
    return buttons.count;
}

int MessageBoxDefaultAnswer(unsigned flags) {
    int answers[3];
    const int count = MessageBoxButtons(flags, answers);
    const int index = static_cast<int>((flags & MB_DEFMASK) >> 8);
    return answers[index < count ? index : 0];
}

int MessageBoxCloseAnswer(unsigned flags) {
    int answers[3];
    const int count = MessageBoxButtons(flags, answers);
    for (int i = 0; i < count; ++i) {
        if (answers[i] == IDCANCEL) return IDCANCEL;
    }
    return count == 1 ? IDOK : 0;
}

}  // namespace vcl
