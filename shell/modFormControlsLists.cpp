// Key presses and text selection of the data-entry fields, and drop-down lists that carry each row's key in the
// entry's item data: selecting a stored key without the selection counting as an edit, reading the selected key,
// and the type-ahead search.
#include "core/core.h"
#include "platform/forms/Form.h"
#include "platform/forms/KeyPress.h"
#include "platform/forms/Services.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VBError.h"
#include "shell/modFormControls.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// The type-ahead state, one for the whole program: a key in another list, or a pause of the type-ahead time
// or more, starts a new search text. Time is measured on the monotonic clock, so midnight does not matter.
struct TypeAhead {
    std::int64_t previousKeyMs = 0;
    QString searchText;
    QPointer<QObject> list;
};
TypeAhead& typeAhead()
{
    static TypeAhead state;
    return state;
}

KeyPressTimeStore& keyPressTimeStore()
{
    static KeyPressTimeStore store;
    return store;
}

const QString kKeyPressTime = QStringLiteral("Key Press Time");

std::optional<QString> readStoredKeyPressTime()
{
    if (keyPressTimeStore().read) return keyPressTimeStore().read();
    QString text;
    if (!ReadRegistryValue(os::HKEY_LOCAL_MACHINE, ProgramRegistryKeyPath(), kKeyPressTime, text)) return std::nullopt;
    return text;
}

bool writeStoredKeyPressTime(const QString& text)
{
    if (keyPressTimeStore().write) return keyPressTimeStore().write(text);
    QVariant value = text;
    return WriteRegistryValue(os::HKEY_LOCAL_MACHINE, ProgramRegistryKeyPath(), kKeyPressTime, value, os::REG_SZ);
}

constexpr std::int16_t kMinKeyPressTime = 1;
constexpr std::int16_t kMaxKeyPressTime = 60;

} // namespace

void HandleFieldKeyPress(int& keyAscii, vb::Control control)
{
    Q_UNUSED(control);
    // Backspace passes unchanged: replacing it by Left and Delete would delete one character where the user
    // meant to delete a selection.
    if (keyAscii == 13) {
        keyAscii = 0;
        vb::SendTab();
    }
}

void SelectFieldText()
{
    vb::Form* form = vb::Form::activeForm();
    if (!form || !form->isVisible()) return;
    vb::Control active = form->activeControl();
    if (!active.hasSelection()) return;
    active.setSelStart(0);
    active.setSelLength(int(active.text().size()));
}

void SetKeyPressTimeStore(KeyPressTimeStore store) { keyPressTimeStore() = std::move(store); }

std::int16_t GetKeyPressTime(std::int16_t newValue)
{
    const std::optional<QString> stored = readStoredKeyPressTime();
    if (newValue != 0) {
        const std::int16_t value = std::clamp(newValue, kMinKeyPressTime, kMaxKeyPressTime);
        gintReturn = writeStoredKeyPressTime(QString::number(value)) ? -1 : 0;
        return value;
    }
    if (stored) {
        bool ok = false;
        const double seconds = stored->trimmed().toDouble(&ok);
        // A text that is no number, or a time outside 1 to 60 seconds, is brought into that range.
        const double rounded = ok && std::isfinite(seconds) ? std::nearbyint(seconds) : 0.0;
        return static_cast<std::int16_t>(std::clamp(rounded, double(kMinKeyPressTime), double(kMaxKeyPressTime)));
    }
    gintReturn = writeStoredKeyPressTime(QStringLiteral("1")) ? -1 : 0;
    return kMinKeyPressTime;
}

void HandleComboKeyPress(vb::Control list, int& keyAscii)
{
    if (keyAscii == 13) {
        keyAscii = 0;
        vb::SendTab();
        return;
    }
    if (keyAscii < 32 || keyAscii > 127) return;

    const std::int64_t limitMs = std::int64_t(GetKeyPressTime(0)) * 1000;
    const std::int64_t nowMs = vb::clock().monotonicMs();
    TypeAhead& state = typeAhead();
    const QString key(QChar(static_cast<char16_t>(keyAscii)));
    if (state.list != list.object() || nowMs - state.previousKeyMs >= limitMs) {
        state.searchText = key;
        state.list = list.object();
    } else {
        state.searchText += key;
    }

    int found = -1;
    if (auto* combo = qobject_cast<QComboBox*>(list.object())) {
        found = combo->findText(state.searchText, Qt::MatchStartsWith);
    } else {
        for (int i = 0; i < list.listCount(); ++i)
            if (list.list(i).startsWith(state.searchText, Qt::CaseInsensitive)) { found = i; break; }
    }
    if (found >= 0) list.setListIndex(found);
    keyAscii = 0;
    state.previousKeyMs = nowMs;
}

QVariant SetComboElement(vb::Control list, const QVariant& value, std::int16_t slot)
{
    try {
        // The list's click handler marks changes only outside browse mode, so this selection marks none.
        std::int16_t& mode = RecordModeOf(slot);
        const std::int16_t saved = mode;
        mode = RecordModeBrowse;
        QVariant result = 0;
        if (value.isNull() || !value.isValid()) {
            list.setListIndex(-1);
        } else if (!vb::IsNumeric(value)) {
            list.setListIndex(-1);
            result = -1;
        } else {
            const double wanted = vb::Val(value.toString());
            result = -1;
            for (int i = 0; i < list.listCount(); ++i) {
                if (list.itemData(i) == wanted) {
                    list.setListIndex(i);
                    result = 0;
                    break;
                }
            }
        }
        mode = saved;
        return result;
    } catch (const vb::VBError&) {
        ReportUnexpectedError(QStringLiteral("SetComboElement"));
    }
}

QVariant GetComboValue(vb::Control list)
{
    const int index = list.listIndex();
    if (index == -1) return {};
    return list.itemData(index);
}
