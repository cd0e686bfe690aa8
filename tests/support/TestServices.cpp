#include "TestServices.h"

namespace testing_support {

int ScriptedMessageBoxes::show(const QString& prompt, int style, const QString& title)
{
    ShownMessage m{prompt, style, title};
    shown.append(m);
    // Runs before an answer is taken, so the callback can still script the reply to this very box.
    if (onShow) onShow(m);
    if (!m_answers.isEmpty()) return m_answers.takeFirst();
    // The default button of the style.
    static const int buttons[6][3] = {
        {vb::vbOK, vb::vbOK, vb::vbOK},
        {vb::vbOK, vb::vbCancel, vb::vbCancel},
        {vb::vbAbort, vb::vbRetry, vb::vbIgnore},
        {vb::vbYes, vb::vbNo, vb::vbCancel},
        {vb::vbYes, vb::vbNo, vb::vbNo},
        {vb::vbRetry, vb::vbCancel, vb::vbCancel},
    };
    // The low three bits pick the row and bits 8 and 9 the column: style 0x103 gives row 3, column
    // 1, vbNo.
    const int kind = style & 0x7;
    const int def = (style >> 8) & 0x3;
    // Rows 6 and 7 and column 3 fall back to 0, keeping the index inside the table.
    return buttons[kind < 6 ? kind : 0][def < 3 ? def : 0];
}

ServiceScope::ServiceScope()
{
    vb::setMessageBoxService(&messages);
    vb::setPauseService(&pauses);
    vb::setClockService(&clock);
    vb::setDesktopService(&desktop);
    vb::setFileDialogService(&files);
    vb::setWaitService(&waits);
}

ServiceScope::~ServiceScope()
{
    // The hooks are cleared before the members they point to are destroyed. An earlier scope's
    // services are not put back, so scopes must not overlap.
    vb::setMessageBoxService(nullptr);
    vb::setPauseService(nullptr);
    vb::setClockService(nullptr);
    vb::setDesktopService(nullptr);
    vb::setFileDialogService(nullptr);
    vb::setWaitService(nullptr);
}

} // namespace testing_support
