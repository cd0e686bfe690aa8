#pragma once
// A status bar of numbered panels (from 1), each with a kind and a width in twips. Text panels show what the
// system writes; the date and time panels keep themselves current from the clock service; the CAPS and NUM
// panels show their key's name, dimmed while the key is off, and nothing where the display does not tell the
// state of the keys (Wayland, offscreen). The bar reads the keys once a second, once for all its panels, and
// not before it is first painted: the start of a window waits for no question to the display.
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>

class QTimer;

namespace os {
struct KeyboardLocks;
}

namespace vb {

class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum Style { sbrText = 0, sbrCaps = 1, sbrNum = 2, sbrIns = 3, sbrScrl = 4, sbrTime = 5, sbrDate = 6 };
    explicit StatusPanel(QWidget* parent = nullptr);

    int style() const { return m_style; }
    void setStyle(int style);
    int widthTwips() const { return m_widthTwips; }
    void setWidthTwips(int twips);
    // Brings a date or time panel up to the clock, and a CAPS or NUM panel up to the keyboard.
    void refresh();
    bool isLockPanel() const { return m_style == sbrCaps || m_style == sbrNum; }
    // A CAPS or NUM panel shows the state given (none when it is not known).
    void showLocks(const os::KeyboardLocks& locks);

private:
    int m_style = sbrText;
    int m_widthTwips = 1440;
};

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    int panelCount() const { return int(m_panels.size()); }
    // The panel of that number (from 1), or nullptr.
    StatusPanel* panel(int number) const;
    // Panels.Add: appends a text panel and returns it.
    StatusPanel* addPanel();

    int heightTwips() const;
    void setHeightTwips(int twips);

    // True once the bar has been painted: its CAPS and NUM panels read the keyboard from then on.
    bool painted() const { return m_painted; }
    // Brings every panel up to the clock and the keyboard.
    void refreshPanels();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPointer<StatusPanel>> m_panels;
    QTimer* m_clock = nullptr;
    bool m_painted = false;
};

} // namespace vb
