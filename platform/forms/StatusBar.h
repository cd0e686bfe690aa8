#pragma once
// A status bar of numbered panels (from 1), each with a kind and a width in twips. Text panels show what the
// system writes; the date and time panels keep themselves current from the clock service; the key-state
// panels show their key's name (the lock state of the keyboard is not readable through the toolkit).
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>

class QTimer;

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

private:
    QList<QPointer<StatusPanel>> m_panels;
    QTimer* m_clock = nullptr;
};

} // namespace vb
