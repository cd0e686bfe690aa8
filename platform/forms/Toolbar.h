#pragma once
// Toolbar and image list as the system builds them: pictures appended to an image list and numbered from 1,
// buttons appended to the toolbar with a key, a style (0 a button, 3 a separator) and the number of their
// picture. Buttons are QActions; their key, style, picture number and description live in properties.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QToolBar>

class QAction;

namespace vb {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    // Picture size in pixels.
    int imageWidth() const { return m_width; }
    int imageHeight() const { return m_height; }
    void setImageWidth(int pixels) { m_width = pixels; emit changed(); }
    void setImageHeight(int pixels) { m_height = pixels; emit changed(); }

    // ListImages.Add: appends a picture and returns its number (from 1).
    int add(const QIcon& picture);
    int count() const { return int(m_images.size()); }
    // The picture of that number (from 1); a null icon outside the list.
    QIcon image(int number) const;
    void clear();

signals:
    void changed();

private:
    QList<QIcon> m_images;
    int m_width = 16;
    int m_height = 16;
};

class Toolbar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int tbrDefault = 0;
    static constexpr int tbrSeparator = 3;

    explicit Toolbar(QWidget* parent = nullptr);

    // Buttons.Add: appends a button; style tbrSeparator makes a separator. image: picture number, 0 for none.
    QAction* addButton(const QString& key = {}, int style = tbrDefault, int image = 0);
    int buttonCount() const;
    // The button of that number (from 1), or nullptr.
    QAction* button(int number) const;
    // The button with exactly that key, or nullptr.
    QAction* button(const QString& key) const;
    QList<QAction*> buttons() const;

    static QString key(const QAction* button);
    static int style(const QAction* button);
    static int image(const QAction* button);
    static QString description(const QAction* button);
    static void setDescription(QAction* button, const QString& text);
    // Sets the tool tip, and the button's text so that assistive technology can name it.
    static void setToolTipText(QAction* button, const QString& tip);

    void setImageList(ImageList* images);
    ImageList* imageList() const { return m_images; }

    bool wrappable() const { return m_wrappable; }
    void setWrappable(bool on) { m_wrappable = on; }
    bool allowCustomize() const { return m_allowCustomize; }
    void setAllowCustomize(bool on) { m_allowCustomize = on; }

signals:
    // ButtonClick: a button (not a separator) was clicked.
    void buttonClick(QAction* button);

private:
    void applyImages();
    void tidySeparators();

    QList<QPointer<QAction>> m_buttons;
    QPointer<ImageList> m_images;
    bool m_wrappable = true;
    bool m_allowCustomize = true;
};

} // namespace vb
